// The platform's own dialogs, as the program shows them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>

#include "platform/vcl/dialogs.h"
#include "support/temp_dir.h"

namespace {

// Runs `look` on the modal dialog that the next call shows, then closes it.
template <class Dialog, class Look>
void WhenShown(Look look) {
  QTimer::singleShot(0, [look] {
    auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    look(d);
    d->reject();
  });
}

// The list of file types shows each description as written, the blanks
// around it included; the patterns still choose the files.
TEST(OpenDialog, TypeListShowsTheDescriptionWithItsBlanks) {
  TempDir dir;
  dir.Write("equipes.csv", "A\r\n");
  dir.Write("notes.txt", "x");
  QStringList types;
  QStringList filters;
  WhenShown<QFileDialog>([&](QFileDialog* d) {
    if (auto* combo = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      for (int i = 0; i < combo->count(); ++i) types << combo->itemText(i);
    filters = d->nameFilters();
  });
  vcl::QtDialogs dialogs;
  std::string chosen;
  EXPECT_FALSE(dialogs.OpenFile({" Fichiers Charges |*.CSV;*.HTM;", dir.Path()}, chosen));
  EXPECT_EQ(types, QStringList{QStringLiteral(" Fichiers Charges ")});
  ASSERT_EQ(filters.size(), 1);
  EXPECT_TRUE(filters[0].contains(QStringLiteral("*.[cC][sS][vV]"))) << filters[0].toStdString();
}

}  // namespace
