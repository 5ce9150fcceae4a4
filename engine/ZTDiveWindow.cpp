/*
 * Runs the player dialog around a ZTDiveCanvas: the picture, a grey panel with the length and
 * position displays, play and stop picture buttons, a slider and a right-click menu of speeds,
 * snaps, title-bar modes and sound switches. Control flows through custom events the window posts
 * to itself. While state is not Idle, events in the PlayEvent..ShowJumpEvent range are held in
 * deferred and reposted by postDeferred once showFrame, play or showJumpFrame has finished.
 * init(true) readies the buttons for a play, and init(false) reads requestPending, exitRequested,
 * jumpTarget and rewindAfterPlay to choose between exiting, jumping, rewinding or only restoring
 * the play face.
 */
#include "ZTDiveWindow.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLCDNumber>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "IntegerInput.h"
#include "MenuIds.h"
#include "PlayerButtonPixmaps.h"
#include "ZTDiveCanvas.h"
#include "ZTPlayAudio.h"
#include "language.h"

namespace {

// Ids of the localized strings read through localText.
enum Text {
    PlayTip = 219,
    PauseTip = 220,
    StopTip = 221,
    FpsWord = 224,
    FrameWord = 225,
    EnterFps = 231,
    FramesPerSecondCaption = 232,
};

// A button that is nothing but its picture, drawn 1:1 (a push button would add its own bevel).
// It is clicked with the mouse only: with the keyboard focus it would act on Space, and the
// player's keys are P and S alone.
class PixmapButton : public QAbstractButton {
public:
    // The size is fixed at 20 by 19 pixels, and paintEvent draws the face unscaled at the top-left
    // corner, so a larger face is clipped to that box.
    explicit PixmapButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFixedSize(20, 19);
        setFocusPolicy(Qt::NoFocus);
    }
    void setFace(const QPixmap& picture, const QString& name)
    {
        face = picture;
        faceName = name;
        update();
    }
    // Name of the current face, which buttonFace reads back.
    QString faceName;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, face);
    }

private:
    QPixmap face;
};

// Formats whole seconds as MM:SS; 125 gives "02:05" (125 / 60.0 truncates to 2, remainder 5).
QString minutesAndSeconds(int seconds)
{
    return QString::asprintf("%02d:%02d", int(seconds / 60.0), seconds % 60);
}

// The text a display shows is kept beside it, so it can be read back.
void showTime(QLCDNumber* display, const QString& text)
{
    display->setProperty("shownText", text);
    display->display(text);
}

// The pixmaps are function-local statics, built on the first call and shared by both buttons;
// faces are matched by pointer, and any pointer other than the play or pause data yields the stop
// picture.
const QPixmap& facePixmap(const char* const* face)
{
    static const QPixmap play(playbuttonpix);
    static const QPixmap pause(pausebuttonpix);
    static const QPixmap stop(stopbuttonpix);
    return face == playbuttonpix ? play : face == pausebuttonpix ? pause : stop;
}

// Same pointer test as facePixmap, giving the name stored beside the picture.
const char* faceName(const char* const* face)
{
    return face == playbuttonpix ? "play" : face == pausebuttonpix ? "pause" : "stop";
}

// The fixed speeds that checkSpeed marks as a group; SpeedCustom is left out and is added as not
// checkable, so it never carries a mark.
constexpr int kSpeedItems[] = {MenuId::SpeedTimed, MenuId::SpeedMaximum, MenuId::Speed60, MenuId::Speed50,
    MenuId::Speed30, MenuId::Speed25, MenuId::Speed10};

} // namespace

// Null caption and path texts become empty strings. InitProjectEvent is posted rather than called,
// so initProject runs from the event loop, where it can wait for the window to be shown.
ZTDiveWindow::ZTDiveWindow(QWidget* parent, ProjectData* pd, int fileDescriptor, InitDecodeFrameFn initDecodeFrame,
    DecodeFrameFn decodeFrame, DecodeAudioFn decodeAudio, PlaySettings* settings, const char* captionText,
    const char* pathText, bool)
    : QDialog(parent), caption(QString::fromLocal8Bit(captionText ? captionText : "")),
      path(QString::fromLocal8Bit(pathText ? pathText : "")), loaderInitDecodeFrame(initDecodeFrame),
      loaderDecodeFrame(decodeFrame), loaderDecodeAudio(decodeAudio), playSettings(settings), projectData(pd),
      fd(fileDescriptor)
{
    setObjectName(QStringLiteral("play project"));
    setModal(true);
    titleText = new QString;
    frameWord = localText(FrameWord);
    fpsWord = localText(FpsWord);

    buildPopup();
    buildLayout();

    // A lone picture disables the speed and rate menus, though an opened sound output enables
    // Speed again below.
    singlePicture = pd->frameCount == 1 && pd->kind == KIND_PICTURE;
    if (singlePicture) {
        menuAction(MenuId::Speed)->setEnabled(false);
        menuAction(MenuId::PlayerFramesPerSecond)->setEnabled(false);
    } else {
        playButton->setToolTip(localText(PlayTip));
        stopButton->setToolTip(localText(StopTip));
    }
    // SetFixedSize makes the dialog take exactly its layout's size hint, so it cannot be resized
    // by hand.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(caption);

    // A sound output whose openAudio returns non-zero is dropped, and the player goes on without
    // sound.
    if (pd->hasAudio && pd->maxAudioChunk) {
        audio = new ZTPlayAudio(pd, this, pathText, loaderDecodeAudio);
        if (audio->openAudio() != 0) {
            delete audio;
            audio = nullptr;
        }
    }
    if (audio) {
        audio->setVolume(playSettings->volume);
        menuAction(MenuId::Speed)->setEnabled(true);
    }

    menuAction(MenuId::SpeedTimed)->setChecked(true);
    // With sound the project plays once; otherwise the repeat count comes from the settings.
    repeats = audio ? 1 : playSettings->repeats;
    titlebarMode = playSettings->titlebarMode;
    setWindowTitle(caption);
    // Modes 2 and 3 pre-check the frame counter or the frame-rate entry; any other mode checks
    // neither.
    if (titlebarMode == 2)
        menuAction(MenuId::PlayerFrameCounter)->setChecked(true);
    else if (titlebarMode == 3)
        menuAction(MenuId::PlayerFramesPerSecond)->setChecked(true);

    currentFrame = 0;
    state = Idle;
    drawTotalSeconds();
    if (pd->frameCount > 0)
        post(InitProjectEvent);
}

ZTDiveWindow::~ZTDiveWindow()
{
    // The canvas first: it stops the sound child of a play before the sound output goes.
    delete canvas;
    canvas = nullptr;
    delete titleText;
    delete audio;
    delete popupMenu;
}

void ZTDiveWindow::buildPopup()
{
    popupMenu = new QMenu(this);
    // Creates an entry with its localized text, keeps the id in its data, connects it to its slot
    // and files it in actions so menuAction can find it by id.
    const auto add = [this](QMenu* menu, int id, void (ZTDiveWindow::*slot)(), bool checkable) {
        QAction* action = menu->addAction(menuText(id));
        action->setData(id);
        action->setCheckable(checkable);
        connect(action, &QAction::triggered, this, slot);
        actions[id] = action;
    };
    auto* speedMenu = new QMenu(menuText(MenuId::Speed), popupMenu);
    add(speedMenu, MenuId::SpeedTimed, &ZTDiveWindow::speedTimed, true);
    add(speedMenu, MenuId::SpeedMaximum, &ZTDiveWindow::speedMaximum, true);
    add(speedMenu, MenuId::Speed60, &ZTDiveWindow::speed60, true);
    add(speedMenu, MenuId::Speed50, &ZTDiveWindow::speed50, true);
    add(speedMenu, MenuId::Speed30, &ZTDiveWindow::speed30, true);
    add(speedMenu, MenuId::Speed25, &ZTDiveWindow::speed25, true);
    add(speedMenu, MenuId::Speed10, &ZTDiveWindow::speed10, true);
    add(speedMenu, MenuId::SpeedCustom, &ZTDiveWindow::speedCustom, false);
    // The submenu's own action is stored under MenuId::Speed so it can be enabled and disabled
    // like the other entries.
    QAction* speed = popupMenu->addMenu(speedMenu);
    speed->setData(int(MenuId::Speed));
    actions[MenuId::Speed] = speed;
    popupMenu->addSeparator();
    add(popupMenu, MenuId::Snap11, &ZTDiveWindow::snap11, false);
    add(popupMenu, MenuId::Snap22, &ZTDiveWindow::snap22, false);
    add(popupMenu, MenuId::Snap33, &ZTDiveWindow::snap33, false);
    popupMenu->addSeparator();
    add(popupMenu, MenuId::PlayerFrameCounter, &ZTDiveWindow::titlebarFrame, true);
    add(popupMenu, MenuId::PlayerFramesPerSecond, &ZTDiveWindow::titlebarFPS, true);
    popupMenu->addSeparator();
    add(popupMenu, MenuId::PlayerAudioPlayback, &ZTDiveWindow::playAudio, true);
    add(popupMenu, MenuId::PlayerTimedAudio, &ZTDiveWindow::audioTimed, true);
    popupMenu->addSeparator();
    add(popupMenu, MenuId::PlayerClose, &ZTDiveWindow::slotClose, false);
    menuAction(MenuId::PlayerAudioPlayback)->setChecked(playSettings->playAudio != 0);
    menuAction(MenuId::PlayerTimedAudio)->setChecked(playSettings->timedAudio != 0);
}

void ZTDiveWindow::buildLayout()
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    canvas = new ZTDiveCanvas(this, projectData, fd, loaderInitDecodeFrame, loaderDecodeFrame, playSettings);
    box->addWidget(canvas, 2, Qt::AlignCenter);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QPalette grey = panel->palette();
    grey.setColor(QPalette::Window, QColor(Qt::gray));
    panel->setPalette(grey);
    panel->setAutoFillBackground(true);
    panel->setMinimumSize(200, 50);
    box->addWidget(panel, 0, Qt::AlignCenter);

    // Both displays start at 00:00 until drawTotalSeconds and drawCurrentSecond write real times.
    lengthDisplay = new QLCDNumber(5, panel);
    lengthDisplay->setGeometry(5, 25, 50, 20);
    showTime(lengthDisplay, QStringLiteral("00:00"));
    positionDisplay = new QLCDNumber(5, panel);
    positionDisplay->setGeometry(80, 5, 100, 40);
    showTime(positionDisplay, QStringLiteral("00:00"));

    auto* buttons = new QHBoxLayout;
    box->addLayout(buttons);
    playButton = new PixmapButton(this);
    setFace(playButton, playbuttonpix);
    connect(playButton, &QAbstractButton::clicked, this, &ZTDiveWindow::diveTBPlay);
    stopButton = new PixmapButton(this);
    setFace(stopButton, stopbuttonpix);
    connect(stopButton, &QAbstractButton::clicked, this, &ZTDiveWindow::diveTBStop);
    slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(0, 50);
    // Held with the mouse only; the arrow keys belong to no one in the player.
    slider->setFocusPolicy(Qt::NoFocus);
    connect(slider, &QSlider::sliderPressed, this, &ZTDiveWindow::slotSliderPressed);
    connect(slider, &QSlider::sliderReleased, this, &ZTDiveWindow::slotSliderReleased);
    buttons->addWidget(playButton, 0, Qt::AlignCenter);
    buttons->addWidget(stopButton, 0, Qt::AlignCenter);
    buttons->addWidget(slider, 0, Qt::AlignCenter);
}

// Null for an id never added; every id passed in this file is one that buildPopup adds.
QAction* ZTDiveWindow::menuAction(int id) const
{
    const auto it = actions.find(id);
    return it == actions.end() ? nullptr : it->second;
}

// The button must be one of the PixmapButtons made in buildLayout, since the static_cast does not
// check its type.
void ZTDiveWindow::setFace(QAbstractButton* button, const char* const* face)
{
    static_cast<PixmapButton*>(button)->setFace(facePixmap(face), QString::fromLatin1(faceName(face)));
}

QString ZTDiveWindow::buttonFace(const QAbstractButton* button) const
{
    return static_cast<const PixmapButton*>(button)->faceName;
}

// The event is queued and handled later through event(); Qt takes ownership of it.
void ZTDiveWindow::post(EventType type)
{
    QCoreApplication::postEvent(this, new QEvent(QEvent::Type(type)));
}

// Does nothing while busy. The list is moved out and cleared before reposting, so it starts empty
// for the next busy spell, and the events return to the queue in their arrival order.
void ZTDiveWindow::postDeferred()
{
    if (state != Idle)
        return;
    const std::vector<int> waiting = std::move(deferred);
    deferred.clear();
    for (int type : waiting)
        post(EventType(type));
}

bool ZTDiveWindow::event(QEvent* e)
{
    const int type = int(e->type());
    // Held events are reported as handled so QDialog never sees them.
    if (type >= PlayEvent && type <= ShowJumpEvent && state != Idle) {
        deferred.push_back(type);
        return true;
    }
    switch (type) {
    case PlayEvent:
        diveTBPlay();
        return true;
    case InitProjectEvent:
        initProject();
        return true;
    case StartPosEvent:
        diveTBStartPos();
        return true;
    case ExitEvent:
        diveExit();
        return true;
    case JumpEvent:
        jumpFrame();
        return true;
    case ShowJumpEvent:
        showJumpFrame();
        return true;
    default:
        return QDialog::event(e);
    }
}

void ZTDiveWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // initProject found the window hidden and left this flag; it runs again now that the window
    // shows.
    if (startPending) {
        startPending = false;
        post(InitProjectEvent);
    }
}

// Sums each frame's timecode, walking at most frameCount records and stopping at a null next;
// three frames of 40 give totalMs 120 and totalSeconds 0, so the length display keeps 00:00.
void ZTDiveWindow::initProject()
{
    if (!isVisible()) {
        startPending = true;
        return;
    }
    int ms = 0;
    FrameData* record = projectData->frames;
    for (uint32_t i = 0; i < projectData->frameCount && record; ++i, record = record->next)
        ms += int(record->timecode);
    totalMs = ms;
    totalSeconds = totalMs / 1000;
    drawTotalSeconds();
    if (projectData->frameCount == 1)
        repeats = 1;
    // Fifty slider steps span the project: 10000 ms gives 200 ms per step.
    msPerSliderStep = totalMs / 50.0;
    frameToShow = playSettings->startFrame;
    showFrame();
    if (playSettings->autostart)
        post(PlayEvent);
}

// Skipped while an exit or jump request is pending; a shown frame clears rewindAfterPlay and
// restores the play face.
void ZTDiveWindow::showFrame()
{
    if (requestPending)
        return;
    rewindAfterPlay = false;
    setFace(playButton, playbuttonpix);
    setFace(stopButton, stopbuttonpix);
    canvas->showImage(this);
    postDeferred();
}

void ZTDiveWindow::play()
{
    // Set so a play that ends on its own or by Stop rewinds in init(false); a second Play press
    // clears it first.
    rewindAfterPlay = true;
    setFace(playButton, pausebuttonpix);
    setFace(stopButton, stopbuttonpix);
    canvas->playProject(this, audio, repeats);
    postDeferred();
}

void ZTDiveWindow::diveTBPlay()
{
    // jumpTarget 0 means no jump is waiting. Outside this case the button pauses: the play stops
    // with no rewind, keeping its place.
    if (state == Idle && !jumping && !jumpTarget) {
        play();
        return;
    }
    rewindAfterPlay = false;
    canvas->stopProject();
}

void ZTDiveWindow::diveTBStop()
{
    // During a play Stop ends it with the rewind set, so init(false) posts StartPosEvent;
    // otherwise StartPosEvent is posted now and held back if the window is busy.
    if (state == Playing) {
        rewindAfterPlay = true;
        canvas->stopProject();
        return;
    }
    post(StartPosEvent);
}

void ZTDiveWindow::diveTBStartPos()
{
    canvas->stopProject();
    // Frame 1 is the start position.
    frameToShow = 1;
    showFrame();
}

void ZTDiveWindow::diveExit()
{
    canvas->stopProject();
    // Closes the modal dialog, ending its exec() with Accepted.
    accept();
}

void ZTDiveWindow::slotClose()
{
    // While busy the exit waits: requestPending mutes the displays and showFrame, and init(false)
    // posts ExitEvent once the play stops.
    if (state != Idle) {
        requestPending = true;
        exitRequested = true;
        canvas->stopProject();
        return;
    }
    post(ExitEvent);
}

void ZTDiveWindow::keyPressEvent(QKeyEvent* e)
{
    // P plays or pauses and S stops; other keys are ignored so they pass on to the parent widget.
    if (e->key() == Qt::Key_P) {
        diveTBPlay();
        e->accept();
    } else if (e->key() == Qt::Key_S) {
        diveTBStop();
        e->accept();
    } else {
        e->ignore();
    }
}

void ZTDiveWindow::mousePressEvent(QMouseEvent* e)
{
    // Only the right button acts: it stops any play and opens the menu at the cursor.
    if (e->button() != Qt::RightButton)
        return;
    canvas->stopProject();
    popup();
}

void ZTDiveWindow::closeEvent(QCloseEvent* e)
{
    // Closing acts as Stop first.
    diveTBStop();
    QDialog::closeEvent(e);
}

void ZTDiveWindow::init(bool starting)
{
    // With starting false the order is: a pending exit or jump, then the rewind, then only the
    // play face. While jumping is set the button faces are left alone.
    if (starting) {
        // The first show would hide the window once; in this toolkit that would end exec(),
        // and the player is shown before it starts anyway.
        if (firstStart && projectData->kind != KIND_SOUND)
            firstStart = 0;
        if (!jumping) {
            setFace(playButton, pausebuttonpix);
            playButton->setToolTip(localText(PauseTip));
            setFace(stopButton, stopbuttonpix);
        }
        return;
    }
    // An exit outranks a jump; requestPending stays set here until jumpFrame clears it.
    if (requestPending) {
        if (exitRequested)
            post(ExitEvent);
        else if (!jumping && jumpTarget)
            post(JumpEvent);
        return;
    }
    if (rewindAfterPlay) {
        rewindAfterPlay = false;
        // A multi-frame project rewinds through StartPosEvent; a single frame resets the position
        // to 0 in place, which puts the slider back at 0.
        if (projectData->frameCount > 1) {
            post(StartPosEvent);
        } else if (!jumping) {
            setFace(playButton, playbuttonpix);
            playButton->setToolTip(localText(PlayTip));
            positionMs = 0;
            shownSecond = 0;
            drawCurrentSecond();
        }
        return;
    }
    if (!jumping) {
        setFace(playButton, playbuttonpix);
        playButton->setToolTip(localText(PlayTip));
    }
}

void ZTDiveWindow::slotSliderPressed()
{
    sliderDown = true;
}

void ZTDiveWindow::slotSliderReleased()
{
    sliderDown = false;
}

void ZTDiveWindow::drawCurrentSecond()
{
    if (requestPending)
        return;
    // Wraps once past the end: with totalMs 10000, 10500 becomes 500 and shownSecond 0.
    if (positionMs > totalMs) {
        positionMs -= totalMs;
        shownSecond = positionMs / 1000;
    }
    // The position display is written only for a non-zero second, so at 0 it keeps its last text.
    if (shownSecond != 0)
        showTime(positionDisplay, minutesAndSeconds(shownSecond));
    if (jumping)
        return;
    // The slider gets positionMs / msPerSliderStep clamped to 0..49: 4300 ms at 200 ms per step
    // gives 21. It stays 0 in the first second, for a zero step or for a non-finite quotient.
    int value = 0;
    if (shownSecond != 0 && msPerSliderStep > 0) {
        const double steps = positionMs / msPerSliderStep;
        value = std::isfinite(steps) ? int(std::clamp(steps, 0.0, 49.0)) : 0;
    }
    // The slider is not moved while the user holds it; QSignalBlocker keeps setValue from emitting
    // the slider's signals.
    if (!sliderDown) {
        const QSignalBlocker quiet(slider);
        slider->setValue(value);
    }
    if (sliderDown && state == Playing) {
        // The slider's position is not used: the play stops and goes on from where it is.
        resumeAfterJump = true;
        // showJumpFrame will redraw this frame and post PlayEvent; requestPending keeps the
        // displays and init(false) quiet until jumpFrame clears it.
        jumpTarget = currentFrame;
        requestPending = true;
        canvas->stopProject();
        post(JumpEvent);
    }
}

void ZTDiveWindow::jumpFrame()
{
    // Ignored while a jump is being shown; the frame is drawn from a second posted event, after
    // this one returns.
    if (jumping == 1)
        return;
    requestPending = false;
    post(ShowJumpEvent);
}

void ZTDiveWindow::showJumpFrame()
{
    rewindAfterPlay = false;
    // jumping blocks starting a play, button faces and slider updates while the frame is shown.
    jumping = 1;
    // Runs again if jumpTarget is set anew while the frame is drawn.
    while (jumpTarget != 0) {
        frameToShow = jumpTarget;
        jumpTarget = 0;
        canvas->showImage(this);
    }
    postDeferred();
    if (resumeAfterJump) {
        // Posted before jumping returns to 0, but handled later from the queue when jumping is
        // already 0, so diveTBPlay can start the play.
        post(PlayEvent);
        resumeAfterJump = false;
    }
    jumping = 0;
}

void ZTDiveWindow::drawTotalSeconds()
{
    if (requestPending)
        return;
    // A project shorter than one second leaves the length display at 00:00.
    if (totalSeconds != 0)
        showTime(lengthDisplay, minutesAndSeconds(totalSeconds));
}

void ZTDiveWindow::setTitleText()
{
    // Only in frame-counter mode 2. A frame past frameCount is brought back once: with 100 frames,
    // frame 103 shows as 3.
    if (titlebarMode != 2 || requestPending)
        return;
    const int frameCount = int(projectData->frameCount);
    const int number = currentFrame > frameCount ? currentFrame - frameCount : currentFrame;
    *titleText = frameWord + QString::number(number);
    setWindowTitle(*titleText);
}

void ZTDiveWindow::setFPSTitle()
{
    if (requestPending)
        return;
    // fpsInterval frames over fpsElapsed ms, computed in 64 bits: 4 frames in 160 ms give 25; zero
    // elapsed time gives 0.
    const int fps = fpsElapsed != 0 ? int(int64_t(fpsInterval) * 1000 / fpsElapsed) : 0;
    *titleText = (fps > 0 ? QString::number(fps) : QStringLiteral("0")) + fpsWord;
    setWindowTitle(*titleText);
}

void ZTDiveWindow::popup()
{
    // exec() blocks until the menu closes and runs the chosen entry's slot.
    popupMenu->exec(QCursor::pos());
}

void ZTDiveWindow::checkSpeed(int id)
{
    for (int item : kSpeedItems)
        menuAction(item)->setChecked(item == id);
}

// frameTime is a forced per-frame time in ms for the canvas; Timed passes 0 and Maximum 1.
void ZTDiveWindow::setSpeed(int id, uint32_t frameTime)
{
    canvas->setTimeCode(frameTime);
    checkSpeed(id);
}

void ZTDiveWindow::speedTimed()
{
    setSpeed(MenuId::SpeedTimed, 0);
}

void ZTDiveWindow::speedMaximum()
{
    setSpeed(MenuId::SpeedMaximum, 1);
}

void ZTDiveWindow::speed60()
{
    // 1000 / 60 is 16.7, rounded to 17 ms; the other rates are 1000 divided by frames per second:
    // 20, 33, 40 and 100.
    setSpeed(MenuId::Speed60, 17);
}

void ZTDiveWindow::speed50()
{
    setSpeed(MenuId::Speed50, 20);
}

void ZTDiveWindow::speed30()
{
    setSpeed(MenuId::Speed30, 33);
}

void ZTDiveWindow::speed25()
{
    setSpeed(MenuId::Speed25, 40);
}

void ZTDiveWindow::speed10()
{
    setSpeed(MenuId::Speed10, 100);
}

void ZTDiveWindow::speedCustom()
{
    // An accepted rate r sets 1000 / r ms per frame, so 30 gives 33.
    checkSpeed(0);
    const QString prompt = localText(EnterFps) + QStringLiteral("1") + QStringLiteral("..")
        + QStringLiteral("1000") + QStringLiteral(")");
    int value = 0;
    // Below 1 changes nothing: a negative rate would make every frame last for weeks.
    if (zt::askInteger(localText(FramesPerSecondCaption), prompt, 1, 1, 100, value) && value >= 1)
        canvas->setTimeCode(1000 / value);
}

void ZTDiveWindow::snap()
{
    // The picture keeps its size; the window only takes its own size again.
    resize(size());
}

// All three snap entries do the same thing.
void ZTDiveWindow::snap11()
{
    snap();
}

void ZTDiveWindow::snap22()
{
    snap();
}

void ZTDiveWindow::snap33()
{
    snap();
}

// The two title-bar modes exclude each other: 2 shows the frame number through setTitleText, 3 the
// rate through setFPSTitle.
void ZTDiveWindow::titlebarFrame()
{
    menuAction(MenuId::PlayerFrameCounter)->setChecked(true);
    menuAction(MenuId::PlayerFramesPerSecond)->setChecked(false);
    titlebarMode = 2;
}

void ZTDiveWindow::titlebarFPS()
{
    menuAction(MenuId::PlayerFramesPerSecond)->setChecked(true);
    menuAction(MenuId::PlayerFrameCounter)->setChecked(false);
    titlebarMode = 3;
    // The count starts over, so the title first reads 0 followed by the rate word.
    fpsElapsed = 0;
    fpsFrames = 4;
    fpsInterval = 4;
    setFPSTitle();
}

void ZTDiveWindow::playAudio()
{
    // Flips the setting in the PlaySettings the canvas also holds and mirrors it on the check
    // mark.
    playSettings->playAudio = playSettings->playAudio ? 0 : 1;
    menuAction(MenuId::PlayerAudioPlayback)->setChecked(playSettings->playAudio != 0);
}

void ZTDiveWindow::audioTimed()
{
    // Same toggle for timed sound.
    playSettings->timedAudio = playSettings->timedAudio ? 0 : 1;
    menuAction(MenuId::PlayerTimedAudio)->setChecked(playSettings->timedAudio != 0);
}
