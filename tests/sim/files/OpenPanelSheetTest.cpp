/*
 * Takes the simulated open panel from its start to the user's answer. beginPanel() starts a
 * coroutine that waits for the panel, and `response` stays empty until an answer resumes it. While
 * it waits, tests inspect the sheet or try choices that are refused. One parameterized test goes
 * through the ways of accepting and cancelling, and checks the answer, the access granted to the
 * file and that the sheet has gone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "base/Task.h"
#include "base/TaskHandle.h"
#include "sim/UserInterfaceDesktop.h"
#include "sim/windows/WindowTranscript.h"

namespace quorvane::sim::test {
namespace {

namespace fs = std::filesystem;
using Response = platform::OpenPanel::Response;

// The answers in AnswerCase are lambdas outside this class that receive the fixture, so the
// members they use, user() and `folder`, have to be public.
class OpenPanelSheetTest : public UserInterfaceDesktopTest {
  public:
    using UserInterfaceDesktopTest::user;

    // A table file in the home and a titled window "Layout" of this application, key.
    void SetUp() override {
        startDesktop();
        folder = desktop().home() / "Library/Preferences";
        fs::create_directories(folder);
        // The file must really exist, because choosing a missing one is refused. The temporary
        // stream closes it within this statement.
        std::ofstream(folder / "table.plist") << "x";
        application().activateIgnoringOtherApps(true);
        window =
            ui().makeWindow(Rect(300, 300, 600, 400), platform::windowStyle::titled,
                            platform::BackingStore::buffered, platform::WindowCreation::deferred);
        window->setTitle("Layout");
        window->setReleasedWhenClosed(false);
        window->makeKeyAndOrderFront();
        env.runUntilIdle();
    }

    // Begins the panel on `parent` and keeps its answer in `response`.
    void beginPanel(platform::WindowRef parent) {
        platform::OpenPanel::Configuration configuration;
        configuration.directoryURL = folder;
        configuration.nameFieldStringValue = "table.plist";
        configuration.title = "Allow Access";
        configuration.message = "Choose the menu bar's table.";
        configuration.prompt = "Allow";
        // The lambda captures nothing on purpose: it is destroyed when beginPanel() returns, while
        // the coroutine is still suspended, and captures would go with it. Parameters live on in
        // the coroutine's frame. The configuration and the window reference are copied there; the
        // panel and the answer are references to objects that outlast this call.
        auto task = [](platform::OpenPanel& panel, platform::OpenPanel::Configuration shown,
                       platform::WindowRef on, std::optional<Response>& answer) -> Task<void> {
            // Runs past the co_await only once the panel is answered, so an empty `answer` means
            // that it is still open.
            answer = co_await panel.beginSheetModal(shown, on);
        };
        // Kept in the fixture because the task is normally unfinished when this function returns.
        handle = env.start(task(desktop().openPanel(), configuration, parent, response));
        env.runUntilIdle();
    }

  public:
    fs::path folder;

  protected:
    std::shared_ptr<platform::Window> window;
    std::optional<Response> response;
    TaskHandle handle;
};

TEST_F(OpenPanelSheetTest, ShowsAsASheetBelowTheWindowsTitleBarAndWaits) {
    beginPanel(window->ref());
    SimWindow* sheet = desktop().openPanelSheet().window();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->isKeyWindow());
    const Rect parent = window->frame();
    // The larger y is the higher one, so the sheet's top edge lies one title bar height below the
    // top of its parent.
    EXPECT_EQ(sheet->frame().maxY(), parent.maxY() - SimWindow::titleBarHeight);
    EXPECT_EQ(sheet->frame().midX(), parent.midX());

    const std::string shown = WindowTranscript::describe(server(), *sheet);
    // The folder appears by its last component only, "Preferences", not by its path in the home.
    for (const char* part : {"Choose the menu bar's table.", "Folder: Preferences",
                             "Name: table.plist", "\"Cancel\"", "\"Allow\""}) {
        EXPECT_NE(shown.find(part), std::string::npos) << part << " in\n" << shown;
    }
    // A minute passes on the simulated clock, which shows that no timeout answers in the user's
    // place.
    env.fastForwardBy(seconds(60));
    EXPECT_FALSE(response) << "it waits for the user";
}

TEST_F(OpenPanelSheetTest, WithoutAShownWindowItIsAWindowOfItsOwnOnTheMainDisplay) {
    // The empty reference names no parent, so the panel is centred on the visible area of the
    // first screen instead of on a window.
    beginPanel({});
    SimWindow* sheet = desktop().openPanelSheet().window();
    ASSERT_TRUE(sheet);
    const Rect area = server().screens().front().visibleFrame;
    EXPECT_EQ(sheet->frame().midX(), area.midX());
}

// `withFile` settles two expectations together: whether a URL comes back and whether access to the
// file is granted.
struct AnswerCase {
    const char* name;
    std::function<void(OpenPanelSheetTest&)> answer;
    platform::OpenPanel::ModalResponse response;
    bool withFile;
};

// Inherits SetUp(), so every case begins with its own desktop, file and window.
class OpenPanelAnswerTest : public OpenPanelSheetTest,
                            public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(OpenPanelAnswerTest, TheUsersAnswerReachesTheApplicationAndTheSheetGoes) {
    const AnswerCase& c = GetParam();
    beginPanel(window->ref());
    c.answer(*this);
    env.runUntilIdle();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->response, c.response);
    // The expected path is normalized, since the relative and the absolute choice must both end in
    // this same URL.
    const fs::path file = SimFileSystem::normal(folder / "table.plist");
    EXPECT_EQ(response->url, c.withFile ? std::optional(file) : std::nullopt);
    // After a cancelled panel the access must fail although the file exists: the grant comes from
    // the choice.
    EXPECT_EQ(desktop().files().startAccessing(file), c.withFile) << "its scope granted";
    EXPECT_FALSE(desktop().openPanelSheet().window());
    EXPECT_FALSE(desktop().openPanel().isShowing());
}

// The last argument turns `name` into the suffix of the test's name. GoogleTest requires these to
// be unique and accepts only letters, digits and underscores, so a new case must not use spaces or
// hyphens.
INSTANTIATE_TEST_SUITE_P(
    Answers, OpenPanelAnswerTest,
    ::testing::Values(
        AnswerCase{"chooseFileRelativeToTheHome",
                   [](OpenPanelSheetTest& fixture) {
                       fixture.user().chooseFile("Library/Preferences/table.plist");
                   },
                   platform::OpenPanel::ModalResponse::ok, true},
        AnswerCase{"chooseFileAbsolute",
                   [](OpenPanelSheetTest& fixture) {
                       fixture.user().chooseFile(fixture.folder / "table.plist");
                   },
                   platform::OpenPanel::ModalResponse::ok, true},
        AnswerCase{"clickTheOpenButton",
                   [](OpenPanelSheetTest& fixture) { fixture.user().click(UserTarget("Allow")); },
                   platform::OpenPanel::ModalResponse::ok, true},
        AnswerCase{"cancelPanel",
                   [](OpenPanelSheetTest& fixture) { fixture.user().cancelOpenPanel(); },
                   platform::OpenPanel::ModalResponse::cancel, false},
        AnswerCase{"escape",
                   [](OpenPanelSheetTest& fixture) {
                       // Goes through the keyboard instead of the panel's own cancel call, and
                       // must give the same answer.
                       fixture.user().typeKey(*Keyboard::combination("escape"));
                   },
                   platform::OpenPanel::ModalResponse::cancel, false}),
    [](const ::testing::TestParamInfo<AnswerCase>& tested) { return tested.param.name; });

TEST_F(OpenPanelSheetTest, ChoosingWhatIsNotThereIsRefusedAndThePanelStays) {
    beginPanel(window->ref());
    // The refusal quotes the path as the caller wrote it, not the resolved one.
    EXPECT_EQ(refusal([&] { user().chooseFile("Library/Preferences/other.plist"); }),
              "there is no file \"Library/Preferences/other.plist\" to choose");
    EXPECT_EQ(refusal([&] { user().chooseFile("Library"); }),
              "\"Library\" is a folder, not a file");
    // A refused choice is not an answer: the coroutine stays suspended and the user can still
    // choose or cancel.
    EXPECT_TRUE(desktop().openPanel().isShowing());
    EXPECT_TRUE(desktop().openPanelSheet().window());
    EXPECT_FALSE(response);
}

TEST_F(OpenPanelSheetTest, WithoutAPanelTheAnswersAreRefused) {
    // The window from SetUp() is there, but beginPanel() was not called. Even an existing file is
    // then refused, and for the lack of a panel.
    EXPECT_EQ(refusal([&] { user().chooseFile("Library/Preferences/table.plist"); }),
              "no open panel is shown");
    EXPECT_EQ(refusal([&] { user().cancelOpenPanel(); }), "no open panel is shown");
}

}  // namespace
}  // namespace quorvane::sim::test
