// A folder that leads to another folder, made as the system allows: a junction
// on Windows; under Wine, which makes none, a Unix symbolic link in the drive's
// folder, which Wine lists as a reparse point but opens as the folder it leads to.
#pragma once
#include <string>

// Makes link (which must not exist) lead to the folder target. False when this
// system can make no such link.
bool MakeFolderLink(const std::string& link, const std::string& target);
// Removes the link itself, never what it leads to.
bool RemoveFolderLink(const std::string& link);
