// The user-driven data source: a record is nothing but its number.
#pragma once

#include <string>

namespace fr {

// Where the records end: reCount after RangeEndCount records; reLast at the
// source's own end, which a user source has none of, so it gives no record.
enum TfrRangeEnd { reLast, reCount };

class TfrUserDataset {
 public:
  // `name` is the name by which a template's data band may name the source.
  explicit TfrUserDataset(std::string name);
  ~TfrUserDataset();
  TfrUserDataset(const TfrUserDataset&) = delete;
  TfrUserDataset& operator=(const TfrUserDataset&) = delete;

  const std::string& Name() const { return name_; }

  TfrRangeEnd RangeEnd = reLast;
  // The number of records when RangeEnd is reCount.
  int RangeEndCount = 0;
  // The current record, counted from 0.
  int RecNo = 0;

  void First() { RecNo = 0; }
  void Next() { ++RecNo; }
  bool Eof() const { return RangeEnd != reCount || RecNo >= RangeEndCount; }

  // The live source of that name (compared without regard to case), or null.
  static TfrUserDataset* Find(const std::string& name);

 private:
  std::string name_;
};

}  // namespace fr
