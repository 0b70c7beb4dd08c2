#pragma once
// The scripts of ours that run in web pages, kept as JavaScript files among
// the program's resources (resources/scripts/), so they are read and checked
// as the JavaScript they are.

#include <QString>
#include <utility>
#include <vector>

namespace yz {

// The source of resources/scripts/<name>.js, each "{{key}}" in it replaced
// by its value (a value goes in as it is: the caller gives only what needs
// no quoting there). A script the program was built without is empty.
QString PageScriptSource(const char* name, const std::vector<std::pair<QString, QString>>& values = {});

}  // namespace yz
