// The uninstaller's last message: the files that go at Windows' next start, the
// folders that stay because something else is in them, what a record cut short
// could not say, and the script's closing text.
#pragma once
#include <string>

#include "uninstall/removal.h"
#include "uninstall/removal_plan.h"
#include "uninstall/uninstall_script.h"

std::string RemovalReport(const UninstallScript& script, const RemovalPlan& plan, const RemovalResult& result);
