// The player window: its popup, panel and buttons, the events that start, rewind, jump and
// close, the keys, the title modes and the custom speed.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTimer>
#include <QKeySequence>
#include <QSlider>
#include <QTest>
#include <QWindow>

#include "IntegerInput.h"
#include "PlayerTest.h"
#include "ZTPlayAudio.h"

using namespace zt::test;

namespace {

QString shownText(const QLCDNumber* display)
{
    // The display's text is read from its shownText property.
    return display->property("shownText").toString();
}

// Sends a single key press straight to w, with no release, bypassing the focus routing that
// QTest::keyClick on the window goes through.
void press(QWidget* w, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

} // namespace

// Checks the popup as id plus text, with "-" for separators, the speed submenu's marks, the sound
// switches taken from settings, and the window's fixed looks.
TEST_F(PlayerTest, ThePopupHoldsItsItemsInOrderWithTheirMarks)
{
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(3));
    // playAudio on and timedAudio off should show as item 111 checked and item 112 unchecked.
    settings.playAudio = 1;
    settings.timedAudio = 0;
    ZTDiveWindow& w = open(project);

    QStringList items;
    for (QAction* a : w.popupMenuWidget()->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : QString::number(a->data().toInt()) + " " + a->text());
    EXPECT_EQ(items, QStringList({"94 Speed", "-", "103 Snap 1:1", "104 Snap 2:2", "105 Snap 3:3", "-",
                         "106 Frame Counter", "107 Frames per Second", "-", "111 Audio Playback", "112 Timed Audio", "-",
                         "108 Close"}));
    QStringList speeds;
    for (QAction* a : w.menuAction(94)->menu()->actions())
        speeds << QString::number(a->data().toInt()) + " " + a->text() + (a->isChecked() ? " *" : "");
    EXPECT_EQ(speeds, QStringList({"95 Timed *", "96 Maximum", "97 60 fps", "98 50 fps", "99 30 fps", "100 25 fps",
                          "101 10 fps", "102 Custom..."}));
    EXPECT_TRUE(w.menuAction(111)->isChecked());
    EXPECT_FALSE(w.menuAction(112)->isChecked());
    // No popup item carries a shortcut, so keys reach the player only through its own key
    // handling.
    for (QAction* a : w.popupMenuWidget()->actions())
        EXPECT_TRUE(a->shortcut().isEmpty());

    EXPECT_EQ(w.objectName(), "play project");
    EXPECT_TRUE(w.isModal());
    EXPECT_EQ(w.windowTitle(), "Project Title");
    EXPECT_EQ(shownText(w.positionDisplayWidget()), "00:00");
    EXPECT_EQ(shownText(w.lengthDisplayWidget()), "00:00"); // shorter than a second
    EXPECT_EQ(w.sliderWidget()->minimum(), 0);
    EXPECT_EQ(w.sliderWidget()->maximum(), 50);
    EXPECT_EQ(w.playButtonWidget()->size(), QSize(20, 19));
    EXPECT_EQ(w.stopButtonWidget()->toolTip(), "Stop (S)");
    EXPECT_EQ(w.playButtonWidget()->toolTip(), "Play (P)");
}

// Runs once without sound and once with sound, both as a single picture; the sound case has 800
// bytes of audio on its one frame.
TEST_F(PlayerTest, ASinglePictureHasNoSpeedUnlessItHasSound)
{
    struct Case {
        bool sound;
        bool speedEnabled;
    };
    for (const Case c : {Case {false, false}, Case {true, true}}) {
        SCOPED_TRACE(c.sound);
        // Only the sound case swaps SetUp's failing device for one that opens.
        if (c.sound)
            useDevice();
        PictureProject project(FOURCC_BGR3, 8, 4, {PictureFrame {100, c.sound ? 800u : 0u}}, 0, c.sound);
        // The kind is set after construction, since the constructor leaves it as FakeProject made
        // it.
        project.data()->kind = KIND_PICTURE;
        ZTDiveWindow& w = open(project);
        EXPECT_EQ(w.soundOutput() != nullptr, c.sound);
        EXPECT_EQ(w.menuAction(94)->isEnabled(), c.speedEnabled);
        EXPECT_FALSE(w.menuAction(107)->isEnabled());
        EXPECT_EQ(w.stopButtonWidget()->toolTip(), "");
        // Closes this case's player before the next case builds its own project.
        player.reset();
    }
}

TEST_F(PlayerTest, TheLengthIsShownInMinutesAndSeconds)
{
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(150, 500)); // 75 s
    ZTDiveWindow& w = open(project);
    EXPECT_EQ(shownText(w.lengthDisplayWidget()), "01:15");
}

// Builds the player by hand instead of through open(), to see that nothing decodes before show().
TEST_F(PlayerTest, TheStartFrameIsShownOnlyOnceThePlayerIsOnScreen)
{
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(5));
    fakeframes::attach(project.data(), &clock);
    settings.startFrame = 3;
    player = std::make_unique<ZTDiveWindow>(nullptr, project.data(), -1, fakeInitDecodeFrame, fakeDecodeFrame,
        fakeDecodeAudio, &settings, "Project Title", project.path(), false);
    settle(); // as a caller's status line would, before exec() shows the player
    EXPECT_TRUE(fakeframes::decoded().empty());
    player->show();
    settle();
    // Exactly one decode, of start frame 3, and only after show().
    EXPECT_EQ(fakeframes::decoded(), std::vector<int>({3}));
    EXPECT_EQ(pixelOnScreen(), frameColour(FOURCC_BGR3, 3));
    EXPECT_EQ(player->playerState(), ZTDiveWindow::Idle);
    EXPECT_EQ(player->buttonFace(player->playButtonWidget()), "play");
}

TEST_F(PlayerTest, AnAutostartedPlayRunsToItsEndAndShowsTheFirstFrameAgain)
{
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(6));
    settings.autostart = 1;
    settings.startFrame = 2;
    std::vector<QString> faces;
    ZTDiveWindow& w = open(project);
    // The play shows frames 2 to 6, after which frame 1 is on screen again with the play face back
    // on the button.
    EXPECT_EQ(shown(), std::vector<int>({2, 3, 4, 5, 6}));
    EXPECT_EQ(w.shownFrame(), 1);
    EXPECT_EQ(pixelOnScreen(), frameColour(FOURCC_BGR3, 1));
    EXPECT_EQ(w.buttonFace(w.playButtonWidget()), "play");
    EXPECT_EQ(w.playButtonWidget()->toolTip(), "Play (P)");
}

TEST_F(PlayerTest, PPausesAndGoesOnFromTheFrameOnScreenAndSStopsAndRewinds)
{
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(10));
    ZTDiveWindow& w = open(project);
    // P is pressed from inside frame 4's decode, so the pause arrives while the play runs.
    fakeframes::onDecode([&](int n) {
        if (n == 4)
            press(&w, Qt::Key_P);
    });
    w.play();
    // By the time play() returns, frame 4 is the last shown.
    EXPECT_EQ(shown().back(), 4);
    settle();
    EXPECT_EQ(w.shownFrame(), 4);
    EXPECT_EQ(w.buttonFace(w.playButtonWidget()), "play");

    fakeframes::onDecode([&](int n) {
        if (n == 7)
            press(&w, Qt::Key_S);
    });
    // P again goes on from frame 4, the frame on screen; S during frame 7 stops and rewinds to
    // frame 1.
    press(&w, Qt::Key_P);
    EXPECT_EQ(shown(), std::vector<int>({4, 5, 6, 7}));
    settle();
    EXPECT_EQ(w.shownFrame(), 1);
    EXPECT_EQ(pixelOnScreen(), frameColour(FOURCC_BGR3, 1));
}

TEST_F(PlayerTest, OtherKeysAreLeftAlone)
{
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(3));
    ZTDiveWindow& w = open(project);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &escape);
    // Escape is left unaccepted, the window stays open and no frame is played.
    EXPECT_FALSE(escape.isAccepted());
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(shown().empty());
}

// Keys typed into the player, delivered where the toolkit delivers them (to the widget with the
// keyboard focus): only P and S act. The buttons and the slider answer the mouse and never take
// the focus, so Space, Return, Tab and the arrows do nothing, also after a click on a button.
TEST_F(PlayerTest, ButtonsAnswerTheMouseAndOnlyPAndSActOnTheKeyboard)
{
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(3));
    ZTDiveWindow& w = open(project);
    QWindow* window = w.windowHandle();
    ASSERT_NE(window, nullptr);
    // Types through the window handle, so the key goes where Qt delivers it, then runs what was
    // posted.
    const auto type = [&](Qt::Key key) {
        QTest::keyClick(window, key);
        settle();
    };
    const std::vector<QWidget*> controls = {w.playButtonWidget(), w.stopButtonWidget(), w.sliderWidget()};
    const auto expectNoControlHasTheKeyboard = [&] {
        for (QWidget* c : controls)
            EXPECT_NE(w.focusWidget(), c) << c->metaObject()->className();
    };
    // Space is typed three times among the others, so it is tried at the start, in the middle and
    // late.
    const Qt::Key others[] = {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Backtab,
                              Qt::Key_Space, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down,
                              Qt::Key_Home, Qt::Key_End, Qt::Key_Space, Qt::Key_Escape};
    const auto expectOtherKeysDoNothing = [&](const char* when) {
        SCOPED_TRACE(when);
        expectNoControlHasTheKeyboard();
        // Counts decodes before the keys; any key that played, stepped or rewound would add to
        // this count.
        const size_t before = fakeframes::decoded().size();
        const int sliderAt = w.sliderWidget()->value();
        for (Qt::Key key : others) {
            SCOPED_TRACE(QKeySequence(key).toString().toStdString());
            type(key);
            EXPECT_EQ(fakeframes::decoded().size(), before) << "a key other than P and S showed frames";
            EXPECT_EQ(w.playerState(), ZTDiveWindow::Idle);
            EXPECT_TRUE(w.isVisible());
        }
        EXPECT_EQ(w.sliderWidget()->value(), sliderAt);
        expectNoControlHasTheKeyboard();
    };

    expectOtherKeysDoNothing("when the player opens");

    // The mouse plays to the end (then frame 1 again) and rewinds.
    size_t before = fakeframes::decoded().size();
    QTest::mouseClick(w.playButtonWidget(), Qt::LeftButton);
    settle();
    // At least three new decodes means the three frames played, with frame 1 shown again after
    // them.
    EXPECT_GT(fakeframes::decoded().size(), before + 2) << "a click on the play button played nothing";
    before = fakeframes::decoded().size();
    QTest::mouseClick(w.stopButtonWidget(), Qt::LeftButton);
    settle();
    // Stop shows frame 1 only: exactly one decode.
    EXPECT_EQ(fakeframes::decoded().size(), before + 1) << "a click on the stop button did not show frame 1";
    expectOtherKeysDoNothing("after the buttons were clicked");

    // P plays, S rewinds.
    before = fakeframes::decoded().size();
    type(Qt::Key_P);
    EXPECT_GT(fakeframes::decoded().size(), before + 2);
    before = fakeframes::decoded().size();
    type(Qt::Key_S);
    EXPECT_EQ(fakeframes::decoded().size(), before + 1);
    EXPECT_EQ(w.shownFrame(), 1);
}

TEST_F(PlayerTest, TheFrameCounterCountsLoopFramesFromOne)
{
    // Ten frames plus two loop frames; title mode 2 is the frame counter, which checks item 106.
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(10), 2);
    settings.titlebarMode = 2;
    settings.repeats = 2;
    ZTDiveWindow& w = open(project);
    EXPECT_TRUE(w.menuAction(106)->isChecked());
    QStringList titles;
    QObject::connect(&w, &QWidget::windowTitleChanged, [&](const QString& t) { titles << t; });
    // 1 ms per frame, the value the Maximum item sets, keeps the play short.
    w.diveCanvas()->setTimeCode(1);
    w.play();
    // The first pass: frames 1 ... 12 (frame 1 was on screen already), the loop frames 11 and
    // 12 counted as 1 and 2.
    ASSERT_GE(titles.size(), 11);
    EXPECT_EQ(titles.front(), "Frame 2");
    // Titles 9 to 11 belong to frames 10, 11 and 12, counted as 10, 1 and 2.
    EXPECT_EQ(titles.mid(8, 3), QStringList({"Frame 10", "Frame 1", "Frame 2"}));
}

TEST_F(PlayerTest, FramesPerSecondReadZeroUntilMeasuredAndAgainAfterThePlay)
{
    // Forty frames of 40 ms each; item 107 switches the title to frames per second and unchecks
    // the frame counter.
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(40, 40));
    ZTDiveWindow& w = open(project);
    w.menuAction(107)->trigger();
    EXPECT_EQ(w.windowTitle(), "0 fps");
    EXPECT_TRUE(w.menuAction(107)->isChecked());
    EXPECT_FALSE(w.menuAction(106)->isChecked());
    QStringList titles;
    QObject::connect(&w, &QWidget::windowTitleChanged, [&](const QString& t) { titles << t; });
    w.play();
    // Measured during the play, a number of frames a second; "0 fps" again at its end.
    ASSERT_GE(titles.size(), 2);
    const QRegularExpression measured(QStringLiteral("^[1-9][0-9]* fps$"));
    // Every title except the last must be a positive rate; the last one is the reset to 0 fps.
    for (const QString& t : titles.mid(0, titles.size() - 1))
        EXPECT_TRUE(measured.match(t).hasMatch()) << t.toStdString();
    EXPECT_EQ(w.windowTitle(), "0 fps");
}

TEST_F(PlayerTest, SpeedItemsSetTheFrameTimeAndCarryTheOnlyMark)
{
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(3));
    ZTDiveWindow& w = open(project);
    // Each pair is an item id and the frame time in ms it sets, 1000 / fps to the nearest ms: 60
    // fps gives 17 and 30 fps gives 33. Timed (95) comes last and sets 0.
    const std::pair<int, uint32_t> items[] = {{96, 1}, {97, 17}, {98, 20}, {99, 33}, {100, 40}, {101, 100}, {95, 0}};
    for (const auto& [id, ms] : items) {
        w.menuAction(id)->trigger();
        EXPECT_EQ(w.diveCanvas()->timeCode(), ms) << id;
        // After each trigger exactly one of items 95 to 101 is checked.
        for (int other = 95; other <= 101; ++other)
            EXPECT_EQ(w.menuAction(other)->isChecked(), other == id) << id << " " << other;
    }
}

TEST_F(PlayerTest, ACustomSpeedIsAskedInFramesPerSecond)
{
    struct Case {
        const char* what;
        bool accepted;
        int value;
        uint32_t frameTime;
    };
    // 3 fps gives 333 ms and 2000 fps gives 0, the Timed value. Zero, negative or cancelled
    // answers keep the 17 ms set by item 97 just before.
    const Case cases[] = {
        {"25 fps", true, 25, 40},
        {"3 fps", true, 3, 333},
        {"an empty or zero entry changes nothing", true, 0, 17},
        {"cancelled", false, 25, 17},
        {"a negative rate changes nothing", true, -5, 17},
        {"above 1000 plays each frame its own time", true, 2000, 0},
    };
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(3));
    ZTDiveWindow& w = open(project);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.menuAction(97)->trigger(); // 17 ms
        QString caption, prompt;
        int initial = 0, min = 0, max = 0;
        // Stands in for the integer dialog: it records what it is asked and answers with c.value
        // and c.accepted.
        zt::setIntegerAsker([&](const QString& cap, const QString& text, int init, int lo, int hi, int& value) {
            caption = cap;
            prompt = text;
            initial = init;
            min = lo;
            max = hi;
            value = c.value;
            return c.accepted;
        });
        w.menuAction(102)->trigger();
        // Clears the stub so it cannot outlive this case's captures.
        zt::setIntegerAsker({});
        EXPECT_EQ(caption, "Frames per Second");
        EXPECT_EQ(prompt, "Enter fps (1..1000)");
        EXPECT_EQ(initial, 1);
        EXPECT_EQ(min, 1);
        EXPECT_EQ(max, 100);
        EXPECT_EQ(w.diveCanvas()->timeCode(), c.frameTime);
        // After Custom no speed item stays checked, item 102 included.
        for (int item = 95; item <= 102; ++item)
            EXPECT_FALSE(w.menuAction(item)->isChecked()) << item;
    }
}

TEST_F(PlayerTest, SoundSwitchesChangeOnlyThisPlayersSettings)
{
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(3));
    ZTDiveWindow& w = open(project);
    // settings starts value-initialised with both switches off, so one trigger of each turns it on
    // and the later trigger of 111 turns audio off again.
    w.menuAction(111)->trigger();
    w.menuAction(112)->trigger();
    EXPECT_EQ(settings.playAudio, 1);
    EXPECT_EQ(settings.timedAudio, 1);
    EXPECT_TRUE(w.menuAction(111)->isChecked());
    w.menuAction(111)->trigger();
    EXPECT_EQ(settings.playAudio, 0);
    EXPECT_FALSE(w.menuAction(111)->isChecked());
}

TEST_F(PlayerTest, HoldingTheSliderStopsAtTheNextSecondAndGoesOnFromThere)
{
    // Thirty frames of 100 ms each: the slider is pressed during frame 5 and released during frame
    // 15.
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(30));
    ZTDiveWindow& w = open(project);
    int highest = 0;
    fakeframes::onDecode([&](int n) {
        // Records the highest slider position seen during any decode.
        highest = std::max(highest, w.sliderWidget()->value());
        if (n == 5)
            w.slotSliderPressed();
        if (n == 15)
            w.slotSliderReleased();
    });
    w.play();
    // Frame 11 starts at 1 s: the play stops there.
    EXPECT_EQ(shown().back(), 11);
    settle();
    // The jump shows frame 11 and plays on from it to the end, then rewinds.
    EXPECT_LE(highest, 49);
    EXPECT_EQ(w.shownFrame(), 1);
    // Decoded after the stop: frame 11 shown by the jump, 11 ... 30 played, 1 shown by the rewind.
    std::vector<int> expectedTail = {11};
    for (int n = 11; n <= 30; ++n)
        expectedTail.push_back(n);
    expectedTail.push_back(1);
    const std::vector<int> decoded = fakeframes::decoded();
    ASSERT_GE(decoded.size(), expectedTail.size());
    // The last 22 decodes must be the jump's 11, the play's 11 to 30 and the rewind's 1.
    EXPECT_EQ(std::vector<int>(decoded.end() - long(expectedTail.size()), decoded.end()), expectedTail);
}

TEST_F(PlayerTest, ThePositionWrapsWhenARepeatStarts)
{
    // Ten 250 ms frames played twice; the hook reads the position display during each of the 20
    // decodes.
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(10, 250));
    settings.repeats = 2;
    ZTDiveWindow& w = open(project);
    QStringList seen;
    fakeframes::onDecode([&](int) { seen << shownText(w.positionDisplayWidget()); });
    w.play();
    ASSERT_EQ(seen.size(), 20);
    // The last ten readings are those of the second pass.
    EXPECT_EQ(seen.mid(10), QStringList({"00:02", "00:02", "00:02", "00:02", "00:02", "00:01", "00:01", "00:01",
                               "00:01", "00:02"}));
}

TEST_F(PlayerTest, ClosingDuringAPlayEndsThePlayer)
{
    struct Case {
        const char* what;
        bool fromMenu;
        int result;
    };
    // The sound child plays in real time, so it is still playing when the player closes.
    zt::platform::CaptureSoundDevice::Capabilities paced;
    paced.pace = true;
    // Close from the popup makes exec() return 1, and the window system's close makes it return 0.
    for (const Case c : {Case {"Close from the popup", true, 1}, Case {"the window system's close", false, 0}}) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's device log, so the reset is counted once per case.
        QFile::remove(dir.filePath("dsp.log"));
        useDevice(paced);
        // Twenty 100 ms frames, each with 800 bytes of sound.
        PictureProject project(FOURCC_BGR3, 8, 4, std::vector<PictureFrame>(20, PictureFrame {100, 800}), 0, true);
        fakeframes::attach(project.data(), &clock);
        fakeaudio::attach(project.data());
        settings.autostart = 1;
        settings.playAudio = 1;
        player = std::make_unique<ZTDiveWindow>(nullptr, project.data(), -1, fakeInitDecodeFrame, fakeDecodeFrame,
            fakeDecodeAudio, &settings, "Project Title", project.path(), false);
        ZTDiveWindow* w = player.get();
        // Closes from inside frame 6's decode, while the paced sound is still playing.
        fakeframes::onDecode([&](int n) {
            if (n == 6) {
                if (c.fromMenu)
                    w->menuAction(108)->trigger();
                else
                    w->close();
            }
        });
        QTimer::singleShot(10000, w, [w] { w->done(99); }); // never hang the suite
        EXPECT_EQ(w->exec(), c.result);
        EXPECT_EQ(shown().back(), 6);
        EXPECT_FALSE(w->isVisible());
        // The sound child was killed and reaped when the play ended, and the device emptied.
        EXPECT_EQ(soundLog("SNDCTL_DSP_RESET").size(), 1u);
        EXPECT_TRUE(noChildProcessLeft());
        // Destroys this case's player before the next case replaces the device.
        player.reset();
    }
}

TEST_F(PlayerTest, ARightClickDuringAPlayPausesAndOpensThePopupWhenTheLoopHasEnded)
{
    PictureProject project(FOURCC_BGR3, 8, 4, PictureProject::frames(10));
    ZTDiveWindow& w = open(project);
    fakeframes::onDecode([&](int n) {
        if (n == 3) {
            // A right press on the canvas during frame 3's decode.
            QMouseEvent click(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton, Qt::RightButton,
                Qt::NoModifier);
            QCoreApplication::sendEvent(w.diveCanvas(), &click);
        }
    });
    int stateWhenOpen = 0;
    int lastFrameWhenOpen = 0;
    // Polls every 20 ms; once the popup is open it records the state and the last frame shown,
    // then closes the popup so play() can return.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* open = QApplication::activePopupWidget()) {
            stateWhenOpen = w.playerState();
            lastFrameWhenOpen = shown().empty() ? 0 : shown().back();
            open->close();
        }
    });
    closer.start(20);
    w.play();
    closer.stop();
    // When the popup opened, the play had already stopped, with frame 3 as the last frame shown.
    EXPECT_EQ(stateWhenOpen, ZTDiveWindow::Idle);
    EXPECT_EQ(lastFrameWhenOpen, 3);
    settle();
    EXPECT_EQ(w.shownFrame(), 3); // paused, not rewound
}
