// Build tool: renders a help document written in Markdown (UTF-8) to PDF.
//   aide_pdf SOURCE.md OUTPUT.pdf
// The document's title is its first line, a "# " heading.
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <cstdio>

int main(int argc, char** argv) {
  // Runs during the build, with or without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: aide_pdf SOURCE.md OUTPUT.pdf\n");
    return 2;
  }
  QFile in(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "aide_pdf: cannot read %s\n", argv[1]);
    return 1;
  }
  QString source = QString::fromUtf8(in.readAll());
  // French spacing: no line break inside guillemets or before ":", ";",
  // "?" and "!".
  const QChar nbsp(0x00A0);
  source.replace(QStringLiteral("\u00AB "), QStringLiteral("\u00AB") + nbsp);
  source.replace(QStringLiteral(" \u00BB"), nbsp + QStringLiteral("\u00BB"));
  for (const char* mark : {" :", " ;", " ?", " !"}) source.replace(QLatin1String(mark), nbsp + QLatin1Char(mark[1]));
  QString title = source.section(QLatin1Char('\n'), 0, 0).trimmed();
  if (title.startsWith(QLatin1Char('#'))) title = title.mid(1).trimmed();

  QTextDocument doc;
  QFont body(QStringLiteral("Arial"));
  body.setPointSizeF(10.5);
  doc.setDefaultFont(body);
  doc.setMarkdown(source);

  // Headings in dark blue, a little air around them.
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const int level = b.blockFormat().headingLevel();
    if (level == 0) continue;
    QTextCursor c(b);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat cf;
    cf.setForeground(QColor(0, 0, 128));
    cf.setFontPointSize(level == 1 ? 20 : 14);
    cf.setFontWeight(QFont::Bold);
    c.mergeCharFormat(cf);
    QTextBlockFormat bf = b.blockFormat();
    bf.setTopMargin(level == 1 ? 0 : 14);
    bf.setBottomMargin(6);
    QTextCursor(b).setBlockFormat(bf);
  }

  // Tables: thin borders and some room in the cells.
  for (QTextFrame* f : doc.rootFrame()->childFrames()) {
    if (auto* t = qobject_cast<QTextTable*>(f)) {
      QTextTableFormat tf = t->format();
      tf.setCellPadding(4);
      tf.setCellSpacing(0);
      tf.setBorder(1);
      tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
      tf.setBorderBrush(QColor(128, 128, 128));
      tf.setBorderCollapse(true);
      t->setFormat(tf);
    }
  }

  QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
  pdf.setTitle(title);
  pdf.setCreator(QStringLiteral("Korvane"));
  pdf.setResolution(300);
  pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(5, 5, 5, 5),
                                QPageLayout::Millimeter));
  doc.print(&pdf);
  return 0;
}
