/*
 * Keeps a list of every live user data source so a data band can find one by name: each source
 * adds itself when it is built and removes itself when it is destroyed.
 */
#include "platform/fastreport/fr_dataset.h"

#include <QString>
#include <algorithm>
#include <vector>

namespace fr {
namespace {

// Every live source, for the data bands that name theirs. GUI thread only.
std::vector<TfrUserDataset*>& Registry() {
  static std::vector<TfrUserDataset*> all;
  return all;
}

}  // namespace

TfrUserDataset::TfrUserDataset(std::string name) : name_(std::move(name)) { Registry().push_back(this); }

TfrUserDataset::~TfrUserDataset() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

TfrUserDataset* TfrUserDataset::Find(const std::string& name) {
  // Both names are read as Latin-1 so that QString can compare them without regard to case; when
  // two names match, the source created first wins.
  const QString wanted = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
  for (TfrUserDataset* d : Registry()) {
    const QString n = QString::fromLatin1(d->name_.data(), static_cast<qsizetype>(d->name_.size()));
    if (n.compare(wanted, Qt::CaseInsensitive) == 0) return d;
  }
  return nullptr;
}

}  // namespace fr
