/*
 * Exercises the fw window framework's dialogs and application object under a real message loop.
 * Each TestDialog is set up through its public fields before DoModal or Create. OnInitDialog posts
 * the queued messages and, unless autoEnd is off, starts timer 1, whose WM_TIMER ends the dialog
 * with endWith. The pre-translation overrides append to the shared g_offers, so tests that read it
 * clear it first; its order shows which object was offered a message first. Local subclasses hook
 * the same timer to act or measure while the modal loop is still running.
 */
#include "framework/app.h"
#include "framework/dialog.h"
#include "support/test_support.h"
#include "test_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records which objects were offered a message, in order.
std::vector<std::string> g_offers;
// A private application message that is not input, so no dialog's keyboard handling claims it;
// both RecordingEdit and TestDialog record it when it is offered to them.
constexpr UINT kProbe = WM_APP + 7;

// Never handles anything in pre-translation: it returns FALSE, so the message goes on to the next
// object. It counts the characters that reach its window procedure.
class RecordingEdit : public fw::Wnd {
public:
    BOOL PreTranslateMessage(MSG* msg) override {
        if ((msg->message == WM_KEYDOWN && msg->wParam == 'Q') || msg->message == kProbe)
            g_offers.push_back("edit");
        return FALSE;
    }
    // Counts only WM_CHAR that is actually dispatched, so a message swallowed in pre-translation
    // does not add to it.
    int chars = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CHAR)
            ++chars;
        // Passing every message to the base keeps the control's own handling, which the
        // bound-control test checks by reading back the typed text.
        return fw::Wnd::WindowProc(message, wParam, lParam);
    }
};

class TestDialog : public fw::Dialog {
public:
    explicit TestDialog(UINT id = IDD_TEST_DIALOG, HWND parent = nullptr) : fw::Dialog(id, parent) {}

    // Bound to the template's IDC_TEST_EDIT control in DoDataExchange.
    RecordingEdit edit;
    bool swallowQ = false;
    bool swallowProbe = false;
    bool autoEnd = true;
    // The name recorded for kProbe, so the modeless walk test can tell the owner, the popup and
    // the child apart.
    std::string probeName = "dialog";
    int initCount = 0;
    // Entries with a null hwnd are posted to the edit control instead.
    std::vector<MSG> posts;  // messages to post once the dialog runs
    int endWith = 0;
    // Sampled when the timer fires, that is while the dialog still runs, not after DoModal
    // returns.
    bool ownerDisabledInside = false;
    HWND owner = nullptr;

protected:
    void DoDataExchange() override { edit.SubclassDlgItem(IDC_TEST_EDIT, m_hWnd); }
    BOOL OnInitDialog() override {
        ++initCount;
        // These are posted before the loop starts pumping, so each queued message passes through
        // the loop's pre-translation like real input.
        for (const MSG& m : posts)
            ::PostMessageW(m.hwnd ? m.hwnd : ::GetDlgItem(m_hWnd, IDC_TEST_EDIT), m.message, m.wParam, m.lParam);
        // WM_TIMER is only produced when the queue holds nothing else, so the posted messages are
        // all handled before this ends the dialog. Id 1 is what every WindowProc override here
        // checks.
        if (autoEnd)
            ::SetTimer(m_hWnd, 1, 300, nullptr);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == kProbe) {
            g_offers.push_back(probeName);
            // TRUE marks the message handled, so the loop must not dispatch it.
            return swallowProbe ? TRUE : FALSE;
        }
        if (msg->message == WM_KEYDOWN && msg->wParam == 'Q') {
            g_offers.push_back("dialog");
            if (swallowQ)
                return TRUE;
        }
        // Everything else, including Escape and Enter, is left to the base dialog's handling.
        return fw::Dialog::PreTranslateMessage(msg);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The timer is killed first so the end runs only once. The owner's state is read before
        // EndDialog, while the modal loop should still keep the owner disabled.
        if (message == WM_TIMER && wParam == 1) {
            ::KillTimer(m_hWnd, 1);
            ownerDisabledInside = owner && !::IsWindowEnabled(owner);
            EndDialog(endWith);
            return 0;
        }
        return fw::Dialog::WindowProc(message, wParam, lParam);
    }
};

// hwnd stays null, so OnInitDialog routes the message to the edit control.
MSG Key(UINT message, WPARAM key) {
    MSG m{};
    m.message = message;
    m.wParam = key;
    return m;
}

TEST(ModalDialog, PreTranslationRunsInsideItsLoopTargetFirst) {
    g_offers.clear();
    TestDialog dialog;
    dialog.posts = {Key(WM_KEYDOWN, 'Q')};
    dialog.endWith = 42;
    EXPECT_EQ(dialog.DoModal(), 42);
    // The target control is offered the key before its dialog, and the loop ends through the timer
    // with endWith as DoModal's result.
    EXPECT_EQ(g_offers, (std::vector<std::string>{"edit", "dialog"}));
    EXPECT_EQ(dialog.initCount, 1);
    EXPECT_EQ(dialog.m_hWnd, nullptr);  // destroyed when the loop ended
}

TEST(ModalDialog, HandledMessageIsNotDispatched) {
    g_offers.clear();
    TestDialog dialog;
    dialog.swallowQ = true;
    // With the key-down swallowed it is never translated. Only the two posted WM_CHAR messages
    // reach the edit, so chars is 2 rather than 3.
    dialog.posts = {Key(WM_KEYDOWN, 'Q'), Key(WM_CHAR, 'Q'), Key(WM_CHAR, 'R')};
    dialog.DoModal();
    // The key-down was swallowed; the posted characters reached the edit.
    EXPECT_EQ(g_offers, (std::vector<std::string>{"edit", "dialog"}));
    EXPECT_EQ(dialog.edit.chars, 2);
}

TEST(ModalDialog, EscapeAndEnterGoThroughCancelAndOk) {
    const struct {
        WPARAM key;
        INT_PTR result;
    } cases[] = {{VK_ESCAPE, IDCANCEL}, {VK_RETURN, IDOK}};
    for (const auto& c : cases) {
        TestDialog dialog;
        dialog.posts = {Key(WM_KEYDOWN, c.key)};
        dialog.endWith = 99;  // the timer's result, should the key be lost
        // A lost key would let the timer end the dialog with 99 instead; streaming c.key names the
        // failing case.
        EXPECT_EQ(dialog.DoModal(), c.result) << c.key;
    }
}

TEST(ModalDialog, OwnerIsDisabledWhileItRuns) {
    TestDialog ownerDialog;
    // The owner stays open on its own, so only the modal dialog's timer runs.
    ownerDialog.autoEnd = false;
    ASSERT_TRUE(ownerDialog.Create(IDD_TEST_DIALOG, nullptr));
    TestDialog dialog(IDD_TEST_DIALOG, ownerDialog.m_hWnd);
    dialog.owner = ownerDialog.m_hWnd;
    dialog.DoModal();
    EXPECT_TRUE(dialog.ownerDisabledInside);
    // Once DoModal has returned, the owner must be enabled again.
    EXPECT_TRUE(::IsWindowEnabled(ownerDialog.m_hWnd));
    ownerDialog.DestroyWindow();
}

TEST(ModalDialog, LoopEndsWhenItsWindowIsDestroyedFromOutside) {
    TestDialog ownerDialog;
    ownerDialog.autoEnd = false;
    ASSERT_TRUE(ownerDialog.Create(IDD_TEST_DIALOG, nullptr));
    class Destroyer : public TestDialog {
    public:
        using TestDialog::TestDialog;
    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            // This ends the dialog without EndDialog: the owned dialog goes down with its owner.
            // DoModal must notice the destroyed window itself, returning -1 and leaving m_hWnd
            // null.
            if (message == WM_TIMER && wParam == 1) {
                // Destroying the owner takes the owned modal dialog with it.
                ::DestroyWindow(::GetWindow(m_hWnd, GW_OWNER));
                return 0;
            }
            return TestDialog::WindowProc(message, wParam, lParam);
        }
    } dialog(IDD_TEST_DIALOG, ownerDialog.m_hWnd);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST(ModalDialog, ShownAtIdleUnlessVisible) {
    class Probe : public TestDialog {
    protected:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            // Read before the base handler ends the dialog, while the modal loop is running.
            if (message == WM_TIMER && wParam == 1)
                visibleAtEnd = ::IsWindowVisible(m_hWnd) != FALSE;
            return TestDialog::WindowProc(message, wParam, lParam);
        }

    public:
        bool visibleAtEnd = false;
    } dialog;
    dialog.DoModal();
    EXPECT_TRUE(dialog.visibleAtEnd);
}

// A shown dialog the framework centred that lands back on its template's
// corner or on the screen's origin by itself (a window manager's late
// answer) goes back where it was; moved there inside a drag, it stays.
TEST(ModalDialog, DroppedBackWhereItWasMadeReturnsUnlessDragged) {
    // A modeless dialog made from the same template shows where the window lands before any
    // centring; its corner is the "made" point used by the cases below.
    TestDialog modeless;
    ASSERT_TRUE(modeless.Create(IDD_TEST_DIALOG, nullptr));
    RECT made{};
    ::GetWindowRect(modeless.m_hWnd, &made);
    modeless.DestroyWindow();

    class Mover : public TestDialog {
    public:
        POINT target{};
        bool drag = false;
        POINT centred{}, after{};

    protected:
        // At the timer it notes the centred position and moves to target. When drag is set, the
        // move sits between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE, like a user's drag. It then
        // notes where the window ended up once the move was handled.
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_TIMER && wParam == 1) {
                RECT r{};
                ::GetWindowRect(m_hWnd, &r);
                centred = POINT{r.left, r.top};
                if (drag)
                    ::SendMessageW(m_hWnd, WM_ENTERSIZEMOVE, 0, 0);
                ::SetWindowPos(m_hWnd, nullptr, target.x, target.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                if (drag)
                    ::SendMessageW(m_hWnd, WM_EXITSIZEMOVE, 0, 0);
                ::GetWindowRect(m_hWnd, &r);
                after = POINT{r.left, r.top};
            }
            return TestDialog::WindowProc(message, wParam, lParam);
        }
    };
    const struct {
        const char* name;
        POINT target;
        bool drag;
        bool returns;
    } cases[] = {
        {"the template's corner", {made.left, made.top}, false, true},
        {"the origin", {0, 0}, false, true},
        {"the template's corner, dragged", {made.left, made.top}, true, false},
        {"elsewhere", {made.left + 7, made.top + 9}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mover dialog;
        dialog.target = c.target;
        dialog.drag = c.drag;
        dialog.DoModal();
        // If the modal dialog were not centred, the template-corner cases could not tell a return
        // from a stay.
        ASSERT_FALSE(dialog.centred.x == made.left && dialog.centred.y == made.top) << "not centred at first";
        // For example, the "elsewhere" case targets the corner plus (7, 9) and must stay there,
        // while "the origin" must come back to the centred point.
        const POINT expected = c.returns ? dialog.centred : c.target;
        EXPECT_EQ(dialog.after.x, expected.x);
        EXPECT_EQ(dialog.after.y, expected.y);
    }
}

// kProbe from the edit is offered to the edit, then the child dialog, then its parent top. Top is
// an owned popup and thus top-level, so the walk stops there and owner is never offered.
TEST(ModelessDialog, ChainWalksParentsAndStopsAtTopLevel) {
    // A message that is no input, so no dialog manager takes it on the way.
    g_offers.clear();
    TestDialog owner;
    ASSERT_TRUE(owner.Create(IDD_TEST_DIALOG, nullptr));
    owner.probeName = "owner";
    TestDialog top(IDD_TEST_DIALOG, owner.m_hWnd);  // owned popup: a top-level window
    ASSERT_TRUE(top.Create(IDD_TEST_DIALOG, owner.m_hWnd));
    top.probeName = "top";
    TestDialog child(IDD_TEST_CHILD, top.m_hWnd);
    ASSERT_TRUE(child.Create(IDD_TEST_CHILD, top.m_hWnd));
    child.probeName = "child";
    ASSERT_EQ(::GetParent(child.m_hWnd), top.m_hWnd);

    MSG msg{};
    msg.hwnd = ::GetDlgItem(child.m_hWnd, IDC_TEST_EDIT);
    msg.message = kProbe;
    // FALSE because no object handled the message.
    EXPECT_FALSE(fw::WalkPreTranslateTree(&msg));
    EXPECT_EQ(g_offers, (std::vector<std::string>{"edit", "child", "top"}));

    g_offers.clear();
    // Once the child swallows it, the walk returns TRUE at once and top is not offered.
    child.swallowProbe = true;
    EXPECT_TRUE(fw::WalkPreTranslateTree(&msg));
    EXPECT_EQ(g_offers, (std::vector<std::string>{"edit", "child"}));
    top.DestroyWindow();
    EXPECT_EQ(child.m_hWnd, nullptr);  // destroyed with its parent, unbound
    owner.DestroyWindow();
}

TEST(ModelessDialog, BoundControlRoutesToItsObject) {
    TestDialog dialog;
    // Create runs DoDataExchange, which binds the edit object to the control's handle.
    ASSERT_TRUE(dialog.Create(IDD_TEST_DIALOG, nullptr));
    HWND edit = ::GetDlgItem(dialog.m_hWnd, IDC_TEST_EDIT);
    EXPECT_EQ(dialog.edit.m_hWnd, edit);
    EXPECT_EQ(fw::Wnd::FromHandlePermanent(edit), &dialog.edit);
    ::SendMessageW(edit, WM_CHAR, 'a', 0);
    // The sent character reached the edit object's WindowProc directly, with no message loop
    // involved.
    EXPECT_EQ(dialog.edit.chars, 1);
    wchar_t text[8] = {};
    ::GetWindowTextW(edit, text, 8);
    EXPECT_STREQ(text, L"a");  // the control's own handling still runs
    dialog.DestroyWindow();
    // Destroying the dialog unbinds the control's handle from its object.
    EXPECT_EQ(fw::Wnd::FromHandlePermanent(edit), nullptr);
}

TEST(Application, DestroyingTheMainWindowQuitsTheLoop) {
    fw::WinApp app;
    TestDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_TEST_DIALOG, nullptr));
    app.m_pMainWnd = &dialog;
    ::PostMessageW(dialog.m_hWnd, WM_CLOSE, 0, 0);  // dialog: IDCANCEL -> EndDialog -> destroy
    // Run returns 0 once the main window is destroyed, and it clears m_pMainWnd.
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

TEST(Application, ProfileUnderSoftwareKeyAndAppName) {
    fw::WinApp app;
    app.m_appName = L"OrvaliaLauncher";
    app.SetRegistryKey(L"Orvalia");
    // A missing value yields the given default.
    EXPECT_EQ(app.GetProfileString(L"Section", L"Missing", L"dflt"), L"dflt");
    // A non-ASCII value must read back unchanged.
    ASSERT_TRUE(app.WriteProfileString(L"Section", L"Name", L"\u767b\u5f55"));
    ASSERT_TRUE(app.WriteProfileInt(L"Section", L"Count", 7));
    EXPECT_EQ(app.GetProfileString(L"Section", L"Name"), L"\u767b\u5f55");
    EXPECT_EQ(app.GetProfileInt(L"Section", L"Count", 0), 7u);
    HKEY key = nullptr;
    // The values must live under HKEY_CURRENT_USER at Software, then the registry key, the app
    // name and the section, in that order.
    EXPECT_EQ(::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Orvalia\\OrvaliaLauncher\\Section", 0,
                              KEY_READ, &key),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
}

}  // namespace
