// The password window: what it shows and what it writes into the engine.
#include <windows.h>

#include <gtest/gtest.h>

#include "dialogs/win/password_dialog.h"
#include "tests/dialogs/window_checks.h"
#include "tests/support/driver/driver.h"

namespace trevalle::win {
namespace {

using namespace trevalle::test;

class FakeEngine : public PasswordTarget {
 public:
  std::string URL() const override { return "http://updates.example/dl/Trevalle.zip?build=7"; }
  std::string HTTPUsername() const override { return username; }
  void SetCredentials(std::string user, std::string pass) override {
    username = std::move(user);
    password = std::move(pass);
    ++writes;
  }

  std::string username = "alice";
  std::string password = "old";
  int writes = 0;
};

struct PasswordWindow {
  HWND form;
  HWND user;
  HWND pass;
  HWND ok;
  HWND cancel;
};

PasswordWindow FindPasswordWindow() {
  HWND form = WaitForForm(L"Enter password");
  std::vector<HWND> edits;
  for (const ChildInfo& child : ChildrenOf(form)) {
    if (child.className == L"Edit") edits.push_back(child.handle);
  }
  return {form, edits.size() > 0 ? edits[0] : nullptr, edits.size() > 1 ? edits[1] : nullptr,
          FindChild(form, L"Button", L"&OK"), FindChild(form, L"Button", L"&Cancel")};
}

TEST(PasswordDialog, ShowsTheFileTheStoredUserAndAnEmptyPassword) {
  FakeEngine engine;
  bool answer = true;
  Drive([&] { answer = ShowPasswordDialog(engine); },
        [&] {
          const PasswordWindow w = FindPasswordWindow();
          ASSERT_TRUE(w.form && w.user && w.pass && w.ok && w.cancel);
          EXPECT_TRUE(ControlWithText(w.form, L"Access to remote file \"Trevalle.zip\" is password protected.\n\n"
                                              L"Please enter your username and password (received after "
                                              L"registration) to continue software upgrade."));
          EXPECT_TRUE(FindChild(w.form, L"Static", L"User Name"));
          EXPECT_TRUE(FindChild(w.form, L"Static", L"Password"));
          EXPECT_EQ(TextOf(w.user), L"alice");
          EXPECT_EQ(TextOf(w.pass), L"");
          EXPECT_EQ(SendMessageW(w.pass, EM_GETPASSWORDCHAR, 0, 0), L'*');
          EXPECT_EQ(FocusOf(w.form), w.user);
          const RECT client = ClientRectOf(w.form);
          const int panelTop = client.bottom - Px(98);
          EXPECT_EQ(client.right, Px(297));
          EXPECT_NEAR(RectInParent(w.ok).left, Px(114), 1);
          EXPECT_NEAR(RectInParent(w.ok).top, panelTop + Px(68), 1);
          EXPECT_NEAR(RectInParent(w.cancel).left, Px(204), 1);
          EXPECT_NEAR(RectInParent(w.user).top, panelTop + Px(10), 1);
          EXPECT_NEAR(RectInParent(w.pass).right, Px(279), 1);
          ExpectNothingCut(w.form);
          Click(w.cancel);
        });
  EXPECT_FALSE(answer);
  EXPECT_EQ(engine.writes, 0);
  EXPECT_EQ(engine.username, "alice");
  EXPECT_EQ(engine.password, "old");
}

TEST(PasswordDialog, OkCopiesUserAndPasswordIntoTheEngine) {
  FakeEngine engine;
  bool answer = false;
  Drive([&] { answer = ShowPasswordDialog(engine); },
        [&] {
          const PasswordWindow w = FindPasswordWindow();
          ASSERT_TRUE(w.ok);
          SetText(w.user, L"bob");
          SetText(w.pass, L"s3cret \u00dcber");
          Click(w.ok);
        });
  EXPECT_TRUE(answer);
  EXPECT_EQ(engine.username, "bob");
  EXPECT_EQ(engine.password, "s3cret \xc3\x9c" "ber");
}

TEST(PasswordDialog, EnterIsOkWithAnEmptyPasswordAndEscIsCancel) {
  FakeEngine engine;
  bool answer = false;
  Drive([&] { answer = ShowPasswordDialog(engine); },
        [&] {
          const PasswordWindow w = FindPasswordWindow();
          ASSERT_TRUE(w.pass);
          PressKey(w.pass, VK_RETURN);
          EXPECT_TRUE(WaitUntilGone(w.form));
        });
  EXPECT_TRUE(answer);
  EXPECT_EQ(engine.password, "");
  EXPECT_EQ(engine.username, "alice");

  engine.username = "carol";
  Drive([&] { answer = ShowPasswordDialog(engine); },
        [&] {
          const PasswordWindow w = FindPasswordWindow();
          ASSERT_TRUE(w.user);
          // A fresh window each time: the stored user, no password.
          EXPECT_EQ(TextOf(w.user), L"carol");
          EXPECT_EQ(TextOf(w.pass), L"");
          SetText(w.pass, L"typed");
          PressKey(w.pass, VK_ESCAPE);
          EXPECT_TRUE(WaitUntilGone(w.form));
        });
  EXPECT_FALSE(answer);
  EXPECT_EQ(engine.writes, 1);
}

}  // namespace
}  // namespace trevalle::win
