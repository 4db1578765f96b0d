// The help commands ("Aide générale", "Aide") and "A propos".
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <memory>

#include "Kor_Pgr.h"
#include "Kor_dec.h"
#include "aprop.h"
#include "platform/shell/shell.h"
#include "platform/vcl/forms.h"
#include "support/fake_clock.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_shell.h"
#include "support/temp_dir.h"

namespace {

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A program folder whose path holds blanks and characters that a
    // command interpreter would take for its own.
    folder = tmp.Path() + "Arbitrage 2022/Tour n\xC2\xB0" "1 ; $(essai) 'x'/";
    ASSERT_TRUE(QDir().mkpath(QString::fromUtf8(folder.c_str())));
    vcl::Application->ExeName = folder + "Korvane";
    main = std::make_unique<TKorF_Pgr>();
    about = std::make_unique<TApropos>();
    ASSERT_EQ(RepProg, folder);
    // What the start-up showed (no results file yet) is not the subject here.
    dialogs.messages.clear();
  }
  void TearDown() override {
    about.reset();
    main.reset();
    vcl::Application->ResetTerminated();
  }

  TempDir tmp;
  std::string folder;
  ScriptedDialogs dialogs;
  FakeClock clock;
  ScriptedShell shellSeam;
  std::unique_ptr<TKorF_Pgr> main;
  std::unique_ptr<TApropos> about;
};

struct HelpCase {
  const char* item;
  const char* document;
  int shellResult;
};
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.item << " " << c.shellResult; }

class HelpCommandTest : public HelpTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpCommandTest, OpensTheDocumentOfTheProgramFolderWhole) {
  const HelpCase& c = GetParam();
  shellSeam.result = c.shellResult;
  auto* item = main->findChild<QAction*>(c.item);
  ASSERT_NE(item, nullptr);
  item->trigger();

  ASSERT_EQ(shellSeam.requests.size(), 1u);
  const shell::ShellRequest& r = shellSeam.requests[0];
  EXPECT_EQ(r.owner, nullptr);  // the desktop
  EXPECT_EQ(r.operation, "open");
  EXPECT_EQ(r.file, folder + c.document);
  EXPECT_FALSE(r.parameters.has_value());
  EXPECT_FALSE(r.directory.has_value());
  EXPECT_EQ(r.showCmd, shell::SW_SHOW);
  // Nothing is shown by the program, whether the viewer opened or not (the
  // documents aren't even in this folder).
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_FALSE(vcl::Application->Terminated());
}

INSTANTIATE_TEST_SUITE_P(Documents, HelpCommandTest,
                         ::testing::Values(HelpCase{"Aidegnrale1", "Korvane.pdf", shell::kOpened},
                                           HelpCase{"Aidegnrale1", "Korvane.pdf", shell::SE_ERR_FNF},
                                           HelpCase{"Aide1", "Chargement.pdf", shell::kOpened},
                                           HelpCase{"Aide1", "Chargement.pdf", shell::SE_ERR_NOASSOC}),
                         [](const auto& info) {
                           return std::string(info.param.item) + "_" + std::to_string(info.param.shellResult);
                         });

TEST_F(HelpTest, AproposShowsTheWindowAndBringsItBack) {
  EXPECT_FALSE(about->isVisible());
  main->Apropos1->trigger();
  EXPECT_TRUE(about->isVisible());
  EXPECT_FALSE(about->isModal());
  const QPoint place = about->pos();
  const vcl::TStringList* histo = ListeHisto;

  // A second "A propos" changes nothing but the window's place in the stack.
  main->Apropos1->trigger();
  EXPECT_TRUE(about->isVisible());
  EXPECT_EQ(about->pos(), place);
  EXPECT_EQ(about->Caption(), "A propos Korvane au Sort 2.22.02");
  EXPECT_EQ(ListeHisto, histo);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // Closed, it is hidden; the next "A propos" shows it again where it was.
  about->close();
  EXPECT_FALSE(about->isVisible());
  EXPECT_FALSE(vcl::Application->Terminated());
  main->Apropos1->trigger();
  EXPECT_TRUE(about->isVisible());
  EXPECT_EQ(about->pos(), place);
  EXPECT_EQ(about->Caption(), "A propos Korvane au Sort 2.22.02");
  EXPECT_TRUE(shellSeam.requests.empty());
  EXPECT_TRUE(dialogs.messages.empty());
}

// The help documents are built beside the executable.
TEST(HelpDocuments, BothArePdfFilesBesideTheProgram) {
  // The build folder: given by the environment, or the one above the tests.
  QString dir = qEnvironmentVariable("KORVANE_BUILD_DIR");
  if (dir.isEmpty()) dir = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
  for (const char* name : {"Korvane.pdf", "Chargement.pdf"}) {
    QFile f(dir + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-")) << name;
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF")) << name;
    EXPECT_GT(bytes.size(), 5000) << name;
  }
}

}  // namespace
