// A fresh folder for one test, removed with its content at the end.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>

class TempDir {
 public:
  TempDir() : dir_(QDir::tempPath() + QStringLiteral("/korvane-test-XXXXXX")) {}
  // The folder's path with its trailing "/".
  std::string Path() const { return dir_.path().toStdString() + "/"; }
  std::string File(const std::string& name) const { return Path() + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    QFile f(QString::fromStdString(File(name)));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  std::string Read(const std::string& name) const {
    QFile f(QString::fromStdString(File(name)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
  }
  bool Exists(const std::string& name) const { return QFile::exists(QString::fromStdString(File(name))); }

 private:
  QTemporaryDir dir_;
};
