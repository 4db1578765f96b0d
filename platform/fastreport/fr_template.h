// Report templates: pages of bands holding text objects, read from an XML
// file of this engine's own format.
//
// The format, in UTF-8 (lengths in millimetres, font sizes in points,
// numbers with a decimal point):
//
//   <report version="1">
//     <page size="A4" orientation="portrait" left="15" top="12" right="15" bottom="12">
//       <band type="title" height="30">
//         <text x="0" y="0" width="180" height="12" size="20" bold="true"
//               align="center">Tirage du [Date1]</text>
//       </band>
//       <band type="masterdata" height="9" dataset="frUserDataset1">...</band>
//     </page>
//   </report>
//
// page: size A3, A4 (default), A5, Letter or Legal, or width and height
//   given together; orientation portrait (default) or landscape; margins
//   left, top, right, bottom (default 10).
// band: type title (once, at the start), pageheader (top of every page),
//   header (above the data, repeated at the top of each page the data goes
//   on to), masterdata (once per record of its data source), summary (after
//   the data), pagefooter (bottom of every page); height; for masterdata an
//   optional dataset, the name of a data source (otherwise the report's).
//   Each type at most once per page.
// text: x, y (from the band's top-left corner, inside the margins), width,
//   height; font (default Arial), size (default 10), bold, italic,
//   underline (true/false); color and fill (#rrggbb; no fill by default);
//   align left/center/right; valign top/middle/bottom; frame none, all or
//   a list of left, top, right, bottom; framewidth (default 0.2); wrap
//   (default true); format, the date-time pattern of the values it prints
//   (see FormatValue). Its content is the
//   text to print, where [name] stands for the value of the report variable
//   `name`.
#pragma once

#include <QByteArray>
#include <QMarginsF>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <string>
#include <vector>

#include "platform/rtl/sysutils.h"

namespace fr {

enum class BandType { Title, PageHeader, Header, MasterData, Summary, PageFooter };

enum FrameSide : unsigned { frLeft = 1, frTop = 2, frRight = 4, frBottom = 8, frAll = 15 };
enum class HAlign : unsigned char { Left, Center, Right };
enum class VAlign : unsigned char { Top, Middle, Bottom };

// How a text object looks.
struct TextStyle {
  QString fontFamily = QStringLiteral("Arial");
  double fontSize = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool wrap = true;
  QRgb color = 0xFF000000;
  bool hasFill = false;
  QRgb fill = 0xFFFFFFFF;
  HAlign align = HAlign::Left;
  VAlign valign = VAlign::Top;
  unsigned frame = 0;  // FrameSide bits
  double frameWidth = 0.2;

  bool operator==(const TextStyle&) const = default;
};

// A piece of an object's text: literal text, or the name of a variable.
struct TextPart {
  bool variable = false;
  std::string text;  // Windows-1252
};

struct TextObject {
  QRectF rect;  // mm, from the band's top-left corner
  TextStyle style;
  QString format;
  std::vector<TextPart> parts;
};

struct Band {
  BandType type = BandType::Title;
  double height = 0;
  std::string dataset;  // masterdata: the source's name; empty: the report's
  std::vector<TextObject> objects;
};

struct TemplatePage {
  QSizeF paper{210, 297};  // mm, as oriented
  QMarginsF margins{10, 10, 10, 10};
  std::vector<Band> bands;

  const Band* Find(BandType type) const;
};

struct ReportTemplate {
  std::vector<TemplatePage> pages;
};

// A file that is no template of this format. The message is French and
// names the line at fault.
class ETemplateError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
};

// Reads a template. Raises ETemplateError.
ReportTemplate ParseTemplate(const QByteArray& xml);

// The name of a band type in the file format.
const char* BandTypeName(BandType type);

}  // namespace fr
