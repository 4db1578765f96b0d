/*
 * Reads an XML report template into a ReportTemplate. A <report version> root holds <page>
 * elements, which hold <band> elements, which hold <text> elements. Each level reads its
 * attributes through Attrs, which rejects unknown names and checks each value's syntax and range.
 * It then walks its children with NextTag and hands each one to the next level's parser. Once a
 * page's bands are read, CheckHeights checks the page as a whole. Every fault throws
 * ETemplateError with the line number in its message, so no partly built template is returned.
 */
#include "platform/fastreport/fr_template.h"

#include <QColor>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <initializer_list>

#include "platform/rtl/ansi.h"

namespace fr {
namespace {

// The highest template version accepted; newer files are refused.
constexpr int kFormatVersion = 1;
// Tolerance on range and fit checks: 210.0005 passes a maximum of 210, while 210.01 doesn't.
constexpr double kEps = 0.001;

std::string Quoted(const QString& s) { return "\xAB " + rtl::ToAnsi(s) + " \xBB"; }
std::string Quoted(QStringView s) { return Quoted(s.toString()); }

// Every parse error ends here, with the source line at the start of the message.
[[noreturn]] void Fail(qint64 line, const std::string& what) {
  throw ETemplateError("ligne " + std::to_string(line) + " : " + what);
}

// The attributes of one element: every one must be known; values are read
// with their checks.
class Attrs {
 public:
  // The attributes, line and element name are copied now, because the reader moves on before the
  // values are read. Any attribute outside `known` fails at once.
  Attrs(const QXmlStreamReader& r, std::initializer_list<const char*> known)
      : attrs_(r.attributes()), line_(r.lineNumber()), element_(r.name().toString()) {
    for (const QXmlStreamAttribute& a : attrs_) {
      bool ok = false;
      for (const char* k : known)
        if (a.name() == QLatin1String(k)) ok = true;
      if (!ok) Fail(line_, "attribut inconnu " + Quoted(a.name()) + " dans <" + rtl::ToAnsi(element_) + ">");
    }
  }

  bool Has(const char* name) const { return attrs_.hasAttribute(QLatin1String(name)); }
  QString Text(const char* name, const QString& def = QString()) const {
    return Has(name) ? attrs_.value(QLatin1String(name)).toString() : def;
  }

  // A missing attribute gives `def`, or a fault when `required`. Otherwise the trimmed text must
  // parse as a finite number within [min, max], with kEps slack.
  double Number(const char* name, double def, double min, double max, bool required = false) const {
    if (!Has(name)) {
      if (required) Fail(line_, std::string("attribut ") + name + " manquant dans <" + rtl::ToAnsi(element_) + ">");
      return def;
    }
    bool ok = false;
    const QString v = Text(name).trimmed();
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
      Fail(line_, std::string("valeur non num\xE9rique ") + Quoted(v) + " pour l'attribut " + name);
    if (d < min - kEps || d > max + kEps)
      Fail(line_, std::string("valeur hors limites ") + Quoted(v) + " pour l'attribut " + name + " (de " +
                      Num(min) + " \xE0 " + Num(max) + ")");
    return d;
  }

  // Only an exact, lower-case true or false is accepted, after trimming.
  bool Bool(const char* name, bool def) const {
    if (!Has(name)) return def;
    const QString v = Text(name).trimmed();
    if (v == u"true") return true;
    if (v == u"false") return false;
    Fail(line_, std::string("valeur ") + Quoted(v) + " pour l'attribut " + name + " (true ou false attendu)");
  }

  QRgb Color(const char* name, QRgb def) const {
    if (!Has(name)) return def;
    const QString v = Text(name).trimmed();
    const QColor c(v);
    // A leading '#' is required, so colour names that QColor would accept are refused.
    if (!v.startsWith(u'#') || !c.isValid())
      Fail(line_, std::string("couleur ") + Quoted(v) + " pour l'attribut " + name + " (#rrggbb attendu)");
    return c.rgba();
  }

  // One of `choices`: its index.
  int Choice(const char* name, int def, std::initializer_list<const char*> choices) const {
    if (!Has(name)) return def;
    const QString v = Text(name).trimmed();
    int i = 0;
    std::string list;
    for (const char* c : choices) {
      if (v == QLatin1String(c)) return i;
      list += (i ? ", " : "") + std::string(c);
      ++i;
    }
    Fail(line_, std::string("valeur ") + Quoted(v) + " pour l'attribut " + name + " (" + list + ")");
  }

  qint64 Line() const { return line_; }

 private:
  static std::string Num(double d) { return rtl::ToAnsi(QString::number(d)); }

  QXmlStreamAttributes attrs_;
  qint64 line_;
  QString element_;
};

[[noreturn]] void XmlFail(const QXmlStreamReader& r) {
  // Input that runs out before the document ends gets its own message.
  if (r.error() == QXmlStreamReader::PrematureEndOfDocumentError)
    Fail(r.lineNumber(), "fichier vide ou incomplet");
  Fail(r.lineNumber(), "ce n'est pas un texte XML correct");
}

// Moves to the next start or end element, skipping blanks and comments;
// other text there is a fault.
void NextTag(QXmlStreamReader& r) {
  for (;;) {
    // Comments, processing instructions and blank text fall through the checks below and are
    // skipped.
    r.readNext();
    if (r.hasError()) XmlFail(r);
    if (r.isStartElement() || r.isEndElement()) return;
    if (r.isCharacters() && !r.isWhitespace())
      Fail(r.lineNumber(), "texte inattendu " + Quoted(r.text().toString().trimmed()));
    if (r.isEntityReference()) Fail(r.lineNumber(), "entit\xE9 inconnue " + Quoted(r.name()));
    if (r.atEnd()) XmlFail(r);
  }
}

// Cuts an object's text into literal parts and [variables].
std::vector<TextPart> SplitText(const std::string& text, qint64 line) {
  std::vector<TextPart> parts;
  size_t pos = 0;
  // "Page [PAGE#] / [ TOTALPAGES ]" gives the literal "Page ", the variable PAGE#, the literal " /
  // " and the variable TOTALPAGES. A "]" outside brackets stays literal, and empty text gives no
  // parts.
  while (pos < text.size()) {
    const size_t open = text.find('[', pos);
    if (open == std::string::npos) {
      parts.push_back({false, text.substr(pos)});
      break;
    }
    if (open > pos) parts.push_back({false, text.substr(pos, open - pos)});
    const size_t close = text.find(']', open + 1);
    const size_t reopen = text.find('[', open + 1);
    // A second '[' before the closing ']' counts as unclosed, so brackets can't nest.
    if (close == std::string::npos || (reopen != std::string::npos && reopen < close))
      Fail(line, "crochet \xAB [ \xBB sans \xAB ] \xBB dans " + Quoted(rtl::FromAnsi(text)));
    std::string name = text.substr(open + 1, close - open - 1);
    const size_t b = name.find_first_not_of(" \t\r\n");
    const size_t e = name.find_last_not_of(" \t\r\n");
    // Blanks around the name are dropped; a name made only of blanks becomes empty and fails
    // below.
    name = b == std::string::npos ? std::string() : name.substr(b, e - b + 1);
    if (name.empty()) Fail(line, "variable sans nom \xAB [] \xBB dans " + Quoted(rtl::FromAnsi(text)));
    parts.push_back({true, std::move(name)});
    pos = close + 1;
  }
  return parts;
}

TextObject ParseText(QXmlStreamReader& r, const TemplatePage& page, const Band& band) {
  const Attrs a(r, {"x", "y", "width", "height", "font", "size", "bold", "italic", "underline", "color", "fill",
                    "align", "valign", "frame", "framewidth", "wrap", "format"});
  // Positions are checked against the page's width between its margins and against the band's own
  // height.
  const double pageW = page.paper.width() - page.margins.left() - page.margins.right();
  TextObject o;
  const double x = a.Number("x", 0, 0, pageW, true);
  const double y = a.Number("y", 0, 0, band.height, true);
  // Width and height are at least 0.1, so an object always has some area.
  const double w = a.Number("width", 0, 0.1, pageW, true);
  const double h = a.Number("height", 0, 0.1, band.height, true);
  if (x + w > pageW + kEps) Fail(a.Line(), "le texte d\xE9" "borde de la largeur utile de la page");
  if (y + h > band.height + kEps) Fail(a.Line(), "le texte d\xE9" "borde de la hauteur de sa bande");
  o.rect = QRectF(x, y, w, h);
  TextStyle& s = o.style;
  // A font attribute that is blank fails; leaving the attribute out keeps the style's default.
  s.fontFamily = a.Text("font", s.fontFamily).trimmed();
  if (s.fontFamily.isEmpty()) Fail(a.Line(), "nom de police vide");
  s.fontSize = a.Number("size", s.fontSize, 1, 400);
  s.bold = a.Bool("bold", false);
  s.italic = a.Bool("italic", false);
  s.underline = a.Bool("underline", false);
  s.wrap = a.Bool("wrap", true);
  s.color = a.Color("color", s.color);
  if (a.Has("fill")) {
    s.hasFill = true;
    s.fill = a.Color("fill", s.fill);
  }
  s.align = static_cast<HAlign>(a.Choice("align", 0, {"left", "center", "right"}));
  s.valign = static_cast<VAlign>(a.Choice("valign", 0, {"top", "middle", "bottom"}));
  // Sides come from a list split on blanks and commas: "left, top" sets both. "none" adds nothing,
  // and the flags are ORed, so "all none" is still all.
  s.frame = 0;
  if (a.Has("frame")) {
    const QStringList sides = a.Text("frame").split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    for (const QString& side : sides) {
      if (side == u"none") continue;
      if (side == u"all") s.frame |= frAll;
      else if (side == u"left") s.frame |= frLeft;
      else if (side == u"top") s.frame |= frTop;
      else if (side == u"right") s.frame |= frRight;
      else if (side == u"bottom") s.frame |= frBottom;
      else Fail(a.Line(), "c\xF4t\xE9 de cadre inconnu " + Quoted(side) + " (left, top, right, bottom, all, none)");
    }
  }
  s.frameWidth = a.Number("framewidth", s.frameWidth, 0, 10);
  o.format = a.Text("format");

  QString content;
  // Text chunks are joined, so comments inside <text> are dropped without splitting it; nested
  // elements and unknown entities fail.
  for (;;) {
    r.readNext();
    if (r.hasError()) XmlFail(r);
    if (r.isCharacters()) content += r.text();
    else if (r.isEndElement()) break;
    else if (r.isStartElement()) Fail(r.lineNumber(), "\xE9l\xE9ment inattendu <" + rtl::ToAnsi(r.name().toString()) + "> dans <text>");
    else if (r.isEntityReference()) Fail(r.lineNumber(), "entit\xE9 inconnue " + Quoted(r.name()));
  }
  // The text becomes an ANSI byte string before splitting; errors are reported at the <text>
  // element's line.
  o.parts = SplitText(rtl::ToAnsi(content), a.Line());
  return o;
}

Band ParseBand(QXmlStreamReader& r, TemplatePage& page) {
  const Attrs a(r, {"type", "height", "dataset"});
  // Checked here because Choice would otherwise fall back to its default, title.
  if (!a.Has("type")) Fail(a.Line(), "attribut type manquant dans <band>");
  Band b;
  b.type = static_cast<BandType>(
      a.Choice("type", 0, {"title", "pageheader", "header", "masterdata", "summary", "pagefooter"}));
  const double usable = page.paper.height() - page.margins.top() - page.margins.bottom();
  b.height = a.Number("height", 0, 0.1, usable, true);
  if (a.Has("dataset")) {
    if (b.type != BandType::MasterData) Fail(a.Line(), "seule la bande masterdata a une source de donn\xE9" "es");
    b.dataset = rtl::ToAnsi(a.Text("dataset").trimmed());
  }
  // Checked against the bands already read, before this one is added, so each type appears at most
  // once per page.
  if (page.Find(b.type)) Fail(a.Line(), std::string("deuxi\xE8me bande ") + BandTypeName(b.type) + " dans la page");
  for (;;) {
    NextTag(r);
    if (r.isEndElement()) break;
    if (r.name() != u"text")
      Fail(r.lineNumber(), "\xE9l\xE9ment inattendu <" + rtl::ToAnsi(r.name().toString()) + "> dans <band>");
    // The band is passed in so that its texts are checked against its height.
    b.objects.push_back(ParseText(r, page, b));
  }
  return b;
}

// Every band must fit on a page with the page's header and footer.
void CheckHeights(const TemplatePage& page, qint64 line) {
  const double usable = page.paper.height() - page.margins.top() - page.margins.bottom();
  auto height = [&](BandType t) {
    const Band* b = page.Find(t);
    return b ? b->height : 0.0;
  };
  // The page header and footer are on every page, so every other band must fit with them. Master
  // data and its header count together, as they print together. With 277 usable, a 10 header and
  // 240 master data plus a 20 page header and a 15 footer need 285, which fails.
  const double frame = height(BandType::PageHeader) + height(BandType::PageFooter);
  for (const Band& b : page.bands) {
    if (b.type == BandType::PageHeader || b.type == BandType::PageFooter) continue;
    double need = frame + b.height;
    if (b.type == BandType::MasterData) need += height(BandType::Header);
    if (b.type == BandType::Header) need += height(BandType::MasterData);
    if (need > usable + kEps)
      Fail(line, std::string("la bande ") + BandTypeName(b.type) + " ne tient pas dans la hauteur utile de la page");
  }
}

TemplatePage ParsePage(QXmlStreamReader& r) {
  const Attrs a(r, {"size", "orientation", "width", "height", "left", "top", "right", "bottom"});
  TemplatePage p;
  // Millimetres, in the same order as the size choices below; the default index 1 is A4.
  static const struct {
    const char* name;
    double w, h;
  } kSizes[] = {{"A3", 297, 420}, {"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}};
  const int size = a.Choice("size", 1, {"A3", "A4", "A5", "Letter", "Legal"});
  double w = kSizes[size].w;
  double h = kSizes[size].h;
  // Explicit dimensions need both width and height, and can't be combined with size.
  if (a.Has("width") || a.Has("height")) {
    if (a.Has("size")) Fail(a.Line(), "size et width/height ne vont pas ensemble");
    w = a.Number("width", 0, 10, 2000, true);
    h = a.Number("height", 0, 10, 2000, true);
  }
  // Landscape swaps the sides, whichever way they were given.
  if (a.Choice("orientation", 0, {"portrait", "landscape"}) == 1) std::swap(w, h);
  p.paper = QSizeF(w, h);
  p.margins = QMarginsF(a.Number("left", 10, 0, w), a.Number("top", 10, 0, h), a.Number("right", 10, 0, w),
                        a.Number("bottom", 10, 0, h));
  // At least 1 must be left each way: on a width of 210, margins of 105 and 105 leave 0 and fail.
  if (p.margins.left() + p.margins.right() > w - 1 || p.margins.top() + p.margins.bottom() > h - 1)
    Fail(a.Line(), "les marges ne laissent aucune place sur la page");
  for (;;) {
    NextTag(r);
    if (r.isEndElement()) break;
    if (r.name() != u"band")
      Fail(r.lineNumber(), "\xE9l\xE9ment inattendu <" + rtl::ToAnsi(r.name().toString()) + "> dans <page>");
    p.bands.push_back(ParseBand(r, p));
  }
  // Runs after every band is read, since the check needs the header and footer heights.
  CheckHeights(p, a.Line());
  return p;
}

}  // namespace

const char* BandTypeName(BandType type) {
  switch (type) {
    case BandType::Title: return "title";
    case BandType::PageHeader: return "pageheader";
    case BandType::Header: return "header";
    case BandType::MasterData: return "masterdata";
    case BandType::Summary: return "summary";
    case BandType::PageFooter: return "pagefooter";
  }
  // A value outside the enum gives an empty name.
  return "";
}

const Band* TemplatePage::Find(BandType type) const {
  // The first band of the type. The pointer points into `bands`, and stays valid only while that
  // vector isn't resized.
  for (const Band& b : bands)
    if (b.type == type) return &b;
  return nullptr;
}

ReportTemplate ParseTemplate(const QByteArray& xml) {
  QXmlStreamReader r(xml);
  // Skips the prolog up to the root element; any non-blank text before it fails.
  do {
    r.readNext();
    if (r.hasError()) XmlFail(r);
    if (r.isCharacters() && !r.isWhitespace()) XmlFail(r);
  } while (!r.isStartElement() && !r.atEnd());
  if (!r.isStartElement()) Fail(r.lineNumber(), "fichier vide ou incomplet");
  if (r.name() != u"report")
    Fail(r.lineNumber(), "ce n'est pas un mod\xE8le de rapport (\xE9l\xE9ment <" + rtl::ToAnsi(r.name().toString()) +
                             "> au lieu de <report>)");
  const Attrs a(r, {"version"});
  if (!a.Has("version")) Fail(a.Line(), "attribut version manquant dans <report>");
  // The version must be a whole number, at least 1 and no higher than kFormatVersion.
  const double version = a.Number("version", 0, 1, 1e9);
  if (version != std::floor(version)) Fail(a.Line(), "num\xE9ro de version incorrect");
  if (version > kFormatVersion)
    Fail(a.Line(), "mod\xE8le de version " + std::to_string(static_cast<long long>(version)) +
                       ", plus r\xE9" "cente que celle que ce programme sait lire (" + std::to_string(kFormatVersion) + ")");
  ReportTemplate t;
  for (;;) {
    NextTag(r);
    if (r.isEndElement()) break;
    if (r.name() != u"page")
      Fail(r.lineNumber(), "\xE9l\xE9ment inattendu <" + rtl::ToAnsi(r.name().toString()) + "> dans <report>");
    t.pages.push_back(ParsePage(r));
  }
  if (t.pages.empty()) Fail(r.lineNumber(), "le mod\xE8le n'a aucune page");
  // Nothing but blanks and comments may follow.
  while (!r.atEnd()) {
    r.readNext();
    if (r.hasError()) XmlFail(r);
  }
  return t;
}

}  // namespace fr
