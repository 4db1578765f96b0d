// Files of the source tree that tests read (fixtures, the report template).
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <string>

// The path of a file of the source tree, from the tree's root
// ("tests/data/groupe.htm").
inline std::string SourceFile(const std::string& relative) {
  return qEnvironmentVariable("KORVANE_SOURCE_DIR").toStdString() + "/" + relative;
}
