// The player: a modal dialog that plays one project, or shows one frame of it, through its
// canvas (ZTDiveCanvas), with two time displays, play/pause and stop buttons, a position
// slider and a popup of speed, title and sound choices. Starting, showing the first frame,
// rewinding, closing and jumping are events the player posts to itself, so that they run
// after the playback loop (which processes events while it plays) has ended.
#pragma once

#include <QDialog>
#include <QString>
#include <map>
#include <vector>

#include <zoetra/plugin_api.h>

#include "PlaySettings.h"

class QAction;
class QLCDNumber;
class QMenu;
class QSlider;
class QAbstractButton;
class ZTDiveCanvas;
class ZTPlayAudio;

class ZTDiveWindow : public QDialog {
    Q_OBJECT

public:
    // The custom events, QEvent::User + n.
    enum EventType {
        PlayEvent = 1000,
        InitProjectEvent = 1001,
        StartPosEvent = 1002,
        ExitEvent = 1003,
        JumpEvent = 1004,
        ShowJumpEvent = 1005,
    };
    enum State { Idle = 1, Playing = 2, Showing = 3 };

    // The last argument has no effect.
    ZTDiveWindow(QWidget* parent, ProjectData* pd, int fd, InitDecodeFrameFn initDecodeFrame,
        DecodeFrameFn decodeFrame, DecodeAudioFn decodeAudio, PlaySettings* settings, const char* caption,
        const char* path, bool flag);
    ~ZTDiveWindow() override;

    void init(bool starting);
    void initProject();
    void showFrame();
    void play();
    void diveExit();
    void jumpFrame();
    void showJumpFrame();
    void drawCurrentSecond();
    void drawTotalSeconds();
    void setTitleText();
    void setFPSTitle();
    void popup();
    bool isValid() const { return true; }

    // What tests and the canvas look at.
    ZTDiveCanvas* diveCanvas() const { return canvas; }
    ZTPlayAudio* soundOutput() const { return audio; }
    QMenu* popupMenuWidget() const { return popupMenu; }
    QAction* menuAction(int id) const;
    QAbstractButton* playButtonWidget() const { return playButton; }
    QAbstractButton* stopButtonWidget() const { return stopButton; }
    QLCDNumber* positionDisplayWidget() const { return positionDisplay; }
    QLCDNumber* lengthDisplayWidget() const { return lengthDisplay; }
    QSlider* sliderWidget() const { return slider; }
    int playerState() const { return state; }
    int shownFrame() const { return currentFrame; }
    int passesPerPlay() const { return repeats; }
    int titleMode() const { return titlebarMode; }
    int playPositionMs() const { return positionMs; }
    // Which face a button shows: "play", "pause" or "stop".
    QString buttonFace(const QAbstractButton* button) const;

public slots:
    void diveTBPlay();
    void diveTBStartPos();
    void diveTBStop();
    void slotSliderPressed();
    void slotSliderReleased();
    void speedTimed();
    void speedMaximum();
    void speed60();
    void speed50();
    void speed30();
    void speed25();
    void speed10();
    void speedCustom();
    void snap11();
    void snap22();
    void snap33();
    void titlebarFrame();
    void titlebarFPS();
    void slotClose();
    void playAudio();
    void audioTimed();

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    friend class ZTDiveCanvas;

    void post(EventType type);
    void buildPopup();
    void buildLayout();
    void setSpeed(int id, uint32_t frameTime);
    void setFace(QAbstractButton* button, const char* const* face);
    void checkSpeed(int id);
    void snap();

    ZTDiveCanvas* canvas = nullptr;
    QMenu* popupMenu = nullptr;
    QAbstractButton* playButton = nullptr;
    QAbstractButton* stopButton = nullptr;
    QLCDNumber* positionDisplay = nullptr;
    QLCDNumber* lengthDisplay = nullptr;
    QSlider* slider = nullptr;
    bool singlePicture = false;
    ZTPlayAudio* audio = nullptr;
    QString caption;
    QString path;
    InitDecodeFrameFn loaderInitDecodeFrame;
    DecodeFrameFn loaderDecodeFrame;
    DecodeAudioFn loaderDecodeAudio;
    PlaySettings* playSettings;
    int repeats = 1;
    int titlebarMode = 1;
    int currentFrame = 0;
    int frameToShow = 0;
    int state = Idle;
    int shownSecond = 0;
    int positionMs = 0;
    int totalSeconds = 0;
    int totalMs = 0;
    int firstStart = 1;
    ProjectData* projectData;
    double msPerSliderStep = 0;
    bool rewindAfterPlay = false;
    int jumping = 0;
    int jumpTarget = 0;
    bool requestPending = false;
    QString* titleText = nullptr;
    int fd;
    int fpsFrames = 0;
    int fpsInterval = 0;
    int fpsStart = 0;
    int fpsElapsed = 0;
    bool exitRequested = false;
    QString frameWord;
    QString fpsWord;
    bool sliderDown = false;
    bool resumeAfterJump = false;

    // Event 1001 waits until the player is on screen: its show and an autostarted play must
    // be seen, and hiding a dialog inside exec() would end it.
    bool startPending = false;
    // The player's own events that arrived while the loop processed events: they run once
    // the loop has ended (the toolkit delivers posted events inside the loop's processing).
    std::vector<int> deferred;
    void postDeferred();
    std::map<int, QAction*> actions;
};
