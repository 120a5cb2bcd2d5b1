// The uninstaller's last message: each file, folder, key or value still there
// with the system's reason and whether it goes at Windows' next start, what a
// record cut short could not say, and the script's closing text only when
// everything the script names is gone. A removal refused before it began says
// which folder it would not work in.
#pragma once
#include <string>

#include "uninstall/removal.h"
#include "uninstall/removal_plan.h"
#include "uninstall/uninstall_script.h"

std::string RemovalReport(const UninstallScript& script, const RemovalPlan& plan, const RemovalResult& result);
