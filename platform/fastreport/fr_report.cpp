/*
 * Prepares a loaded template into pages and shows them in the preview. LoadFromFile parses a file
 * into template_. PrepareReport runs a Preparer over it. The Preparer walks each template page's
 * bands: the title, then a header and master data band for each record, then the summary. It opens
 * a new prepared page when a band doesn't fit above the page footer. It asks OnGetValue for each
 * variable before resolving PAGE#, LINE# and TOTALPAGES itself, and fills in TOTALPAGES only once
 * every page exists.
 */
#include "platform/fastreport/fr_report.h"

#include <sys/stat.h>

#include <QByteArray>
#include <algorithm>
#include <memory>
#include <new>
#include <unordered_map>

#include "platform/fastreport/fr_dialogs.h"
#include "platform/rtl/ansi.h"
#include "platform/vcl/classes.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/rtl/sysutils.h"

namespace fr {
namespace {

// Slack for comparing heights in floating point, so a band that ends exactly on the footer's top
// still fits despite rounding.
constexpr double kEps = 0.001;

// The user stopped the preparation.
struct Cancelled {};

void ErrorBox(const std::string& text) {
  vcl::ShowMessageBox("Erreur", text, vcl::MsgIcon::Error);
}

// One run of the preparation: fills the pages band by band.
class Preparer {
 public:
  // Holds references only, so the template, output, event and data source must outlive Run.
  Preparer(const ReportTemplate& tmpl, TfrPreparedReport& out, IProgress* progress, const TDetailEvent& event,
           TfrUserDataset* dataset)
      : tmpl_(tmpl), out_(out), progress_(progress), event_(event), dataset_(dataset) {}

  void Run() {
    for (const TemplatePage& page : tmpl_.pages) RunPage(page);
    // The number of pages is known only now.
    const std::string total = std::to_string(out_.PageCount());
    // Backwards, so an insert never moves the offsets recorded before it in the same item. For
    // "[TOTALPAGES]/[TOTALPAGES]" the text is "/" with offsets 0 and 1; with 12 pages, inserting
    // at 1 and then at 0 gives "12/12".
    for (auto it = deferred_.rbegin(); it != deferred_.rend(); ++it)
      out_.pages[it->page].InsertText(static_cast<int>(it->item), it->offset, total);
  }

 private:
  // Where a TOTALPAGES goes: the page's index, the item's index on that page, and the byte offset
  // in the item's text.
  struct Deferred {
    size_t page, item, offset;
  };

  void RunPage(const TemplatePage& page) {
    page_ = &page;
    const Band* title = page.Find(BandType::Title);
    const Band* header = page.Find(BandType::Header);
    const Band* master = page.Find(BandType::MasterData);
    const Band* summary = page.Find(BandType::Summary);
    pageHeader_ = page.Find(BandType::PageHeader);
    pageFooter_ = page.Find(BandType::PageFooter);
    dataHeader_ = header;
    // The page footer is pinned here, and body bands must end above it. For example, 297 paper, a
    // 10 bottom margin and a 15 footer give 272.
    footerTop_ = page.paper.height() - page.margins.bottom() - (pageFooter_ ? pageFooter_->height : 0);
    inData_ = false;
    line_ = 0;

    StartPage();
    if (title) Body(*title);
    if (master) {
      TfrUserDataset* ds = master->dataset.empty() ? dataset_ : TfrUserDataset::Find(master->dataset);
      if (!ds) {
        if (master->dataset.empty()) throw rtl::Exception("La bande de donn\xE9" "es n'a pas de source de donn\xE9" "es");
        throw rtl::Exception("Source de donn\xE9" "es inconnue : " + master->dataset);
      }
      // The record total for the progress window, known only when the range is a count (a negative
      // count becomes 0); -1 means unknown.
      count_ = ds->RangeEnd == reCount ? std::max(ds->RangeEndCount, 0) : -1;
      bool first = true;
      for (ds->First(); !ds->Eof(); ds->Next()) {
        record_ = ds->RecNo;
        Step();
        ++line_;
        // The header goes out with the first record only, and moves to a new page with it when
        // both don't fit, so it never ends a page alone. With no records it isn't printed.
        if (first && header) {
          if (!Fits(header->height + master->height) && bodyOnPage_) NewPage();
          Print(*header);
          bodyOnPage_ = true;
        }
        first = false;
        // Set before the band, so that a page break inside the data repeats the header on the new
        // page (see StartPage).
        inData_ = true;
        Body(*master);
      }
      inData_ = false;
      line_ = 0;
      count_ = -1;
    }
    if (summary) Body(*summary);
    EndPage();
  }

  // Shows where the preparation is; stops it when the user cancels.
  void Step() {
    if (progress_ && !progress_->Update(pageNo_, record_, count_)) throw Cancelled{};
  }

  bool Fits(double height) const { return y_ + height <= footerTop_ + kEps; }

  // A band of the page's body: on a new page when it doesn't fit on this one.
  void Body(const Band& band) {
    // Moves on only when the page already has a body band, so a band too tall for an empty page is
    // printed anyway instead of opening pages forever.
    if (!Fits(band.height) && bodyOnPage_) NewPage();
    Print(band);
    bodyOnPage_ = true;
  }

  void NewPage() {
    EndPage();
    StartPage();
  }

  void StartPage() {
    // A page takes about the room of the one before it.
    out_.NewPage(page_->paper).Reserve(lastPageBytes_);
    ++pageNo_;
    y_ = page_->margins.top();
    bodyOnPage_ = false;
    // Runs after pageNo_ moves on, so the progress shows the new page and a cancel can stop the
    // preparation between pages.
    Step();
    if (pageHeader_) Print(*pageHeader_);
    if (inData_ && dataHeader_) Print(*dataHeader_);
  }

  void EndPage() {
    if (pageFooter_) {
      // The footer is placed at footerTop_ whatever y_ is, so it sits at the same height on every
      // page.
      y_ = footerTop_;
      Print(*pageFooter_);
    }
    // A finished page keeps no spare room: long reports hold tens of
    // thousands of pages.
    PreparedPage& page = out_.pages.back();
    page.ShrinkToFit();
    lastPageBytes_ = page.ByteSize();
  }

  void Print(const Band& band) {
    PreparedPage& page = out_.pages.back();
    for (const TextObject& o : band.objects) {
      // The page's count before the add is passed as the item's index, so that a deferred
      // TOTALPAGES can find the item later.
      Evaluate(o, static_cast<size_t>(page.Count()), text_);
      page.Add(LookOf(o), y_, text_);
    }
    y_ += band.height;
  }

  // The look of the items printed from a template object: its style, and
  // its place from the band's top, inside the page's margins.
  uint32_t LookOf(const TextObject& o) {
    // Each template object is interned once per run, keyed by its address. x gains the left margin
    // while y stays relative to the band, since Add gets y_ separately.
    const auto known = looks_.find(&o);
    if (known != looks_.end()) return known->second;
    const ItemLook look{o.style, o.rect.x() + page_->margins.left(), o.rect.y(), o.rect.width(), o.rect.height()};
    const uint32_t n = out_.Looks().Intern(look);
    looks_.emplace(&o, n);
    return n;
  }

  void Evaluate(const TextObject& o, size_t item, std::string& s) {
    s.clear();
    for (const TextPart& part : o.parts) {
      if (!part.variable) {
        s += part.text;
        continue;
      }
      TfrValue v;
      // The handler comes first and can override PAGE#, LINE# and TOTALPAGES; only names it leaves
      // unassigned are resolved here.
      if (event_) event_(part.text, v);
      if (v.IsUnassigned()) {
        if (rtl::SameText(part.text, "TOTALPAGES")) {
          // Nothing is written yet. The offset is the text's length so far on the page just
          // opened, and Run inserts the total there.
          deferred_.push_back({out_.pages.size() - 1, item, s.size()});
          continue;
        }
        if (rtl::SameText(part.text, "PAGE#")) v.SetInteger(pageNo_);
        else if (rtl::SameText(part.text, "LINE#")) v.SetInteger(line_);
      }
      s += FormatValue(v, o.format);
    }
  }

  const ReportTemplate& tmpl_;
  TfrPreparedReport& out_;
  IProgress* progress_;
  const TDetailEvent& event_;
  TfrUserDataset* dataset_;

  const TemplatePage* page_ = nullptr;
  const Band* pageHeader_ = nullptr;
  const Band* pageFooter_ = nullptr;
  const Band* dataHeader_ = nullptr;
  double footerTop_ = 0;
  double y_ = 0;
  bool bodyOnPage_ = false;
  bool inData_ = false;
  int pageNo_ = 0;
  int line_ = 0;
  int record_ = 0;
  int count_ = -1;
  std::vector<Deferred> deferred_;
  std::unordered_map<const TextObject*, uint32_t> looks_;
  std::string text_;  // the text of the item being printed
  // The size of the last finished page, reserved for the next one.
  size_t lastPageBytes_ = 0;
};

QWidget* ParentOf(QWidget* preferred) { return preferred ? preferred : vcl::Application->MainForm; }

}  // namespace

bool TfrReport::IsOwnVariable(const std::string& name) {
  return rtl::SameText(name, "PAGE#") || rtl::SameText(name, "TOTALPAGES") || rtl::SameText(name, "LINE#");
}

bool TfrReport::LoadFromFile(const std::string& nativePath) {
  struct stat st {};
  // Checked before reading, so a missing path or a folder returns false and leaves template_ as it
  // was.
  if (::stat(nativePath.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // Raises the file-open error for a file that can't be opened, or that is
  // no plain file (a pipe, a device).
  const std::string bytes = vcl::ReadFileBytes(nativePath);
  try {
    template_ = ParseTemplate(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
  } catch (const ETemplateError& e) {
    // A bad file also drops the previous template, so a later PrepareReport finds no pages.
    template_ = ReportTemplate();
    ErrorBox("Le fichier \xAB\xA0" + rtl::PathToAnsi(nativePath) + "\xA0\xBB n'est pas un mod\xE8le de rapport lisible :\n" +
             e.Message());
    return false;
  }
  return true;
}

bool TfrReport::PrepareReport() {
  prepared_.Clear();
  prepared_.title = Title;
  if (template_.pages.empty()) return false;
  bool failed = false;
  std::string error;
  {
    std::unique_ptr<IProgress> progress;
    if (ShowProgress) progress = ReportDialogs().BeginProgress(ParentOf(PreviewParent));
    try {
      Preparer(template_, prepared_, progress.get(), OnGetValue, Dataset).Run();
    } catch (const Cancelled&) {
      prepared_.pages.clear();
      return false;
    } catch (const std::exception&) {
      failed = true;
      error = rtl::CurrentExceptionText();
    }
  }
  if (failed) {
    prepared_.pages.clear();
    ErrorBox("Une erreur s'est produite durant la pr\xE9paration du rapport :\n" + error);
    return false;
  }
  // Run opens a page for each template page, so a completed run over a non-empty template gives
  // true.
  return !prepared_.pages.empty();
}

void TfrReport::ShowPreparedReport() {
  if (prepared_.pages.empty()) return;
  TfrPreviewForm preview(prepared_, PreviewButtons, InitialZoom, ParentOf(PreviewParent));
  ReportDialogs().ShowPreview(preview);
}

void TfrReport::ShowReport() {
  if (PrepareReport()) ShowPreparedReport();
}

}  // namespace fr
