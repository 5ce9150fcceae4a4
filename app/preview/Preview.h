// The panel below the frame list: the chosen frame of the current project scaled into a video
// area, its sound as a small wave, the frame number and start time, and a slider through the
// frames. Without a project it shows the logo.
#pragma once

#include <cstdint>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <zoetra/plugin_api.h>

class QLabel;
class QMenu;
class QSlider;
class Project;
class ZTAudio;
class ZTDecoder;
class PreviewHost;
class Preview;

class AudioWidget : public QWidget {
public:
    explicit AudioWidget(Preview* preview);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Preview* preview;
};

class VideoWidget : public QWidget {
public:
    explicit VideoWidget(Preview* preview);

    // What the area shows; painted by the panel, copied to the screen by paintEvent, so a
    // repaint never decodes.
    QImage picture;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Preview* preview;
};

class Preview : public QWidget {
    Q_OBJECT
public:
    // `host` (may be null: no row follows the slider and the popup saves nothing) outlives the
    // panel.
    Preview(QWidget* parent, Project* project, PreviewHost* host);
    ~Preview() override;

    void setProject(Project* project);
    // Frame n counted from 1; numbers outside the project's frames change nothing.
    void setFrame(int n, bool scroll);
    void showFrame();
    void updateSlider();
    void updateText();
    void scrollToFrame();
    void displayLogo();
    void eraseAudioCanvas();
    void paintAudio(FrameData* record);
    void copyFrameToPS(QPaintDevice* device, int width, int height, bool unscaled);
    void disableSlider();
    void enableSlider();

    // The decoder of the shown project; whoever relinks or frees its records tells it.
    ZTDecoder* frameDecoder() const { return decoder; }

    // Read by the tests and the child areas.
    Project* project() const { return shownProject; }
    int shownFrame() const { return shown; }
    int soundHeight() const { return audioHeight; }
    bool hasSoundReader() const { return audio != nullptr; }
    const FrameData& frameRecord() const { return record; }
    QLabel* frameLabel() const { return frameText; }
    QLabel* positionLabel() const { return positionText; }
    QSlider* slider() const { return previewSlider; }
    QMenu* popupMenu() const { return popup; }
    AudioWidget* audioWidget() const { return audioArea; }
    VideoWidget* videoWidget() const { return videoArea; }
    QWidget* labelRow() const { return labels; }
    const QPixmap& soundCanvas() const { return soundPicture; }

    // Room for the logo at its own size, with the label row and the slider.
    QSize sizeHint() const override;

public slots:
    void slotSliderChanged(int value);
    void slotCopyToClipboard();
    void slotMenuSelected(int id);

public:
    // Fetches the row's captions and the popup's texts again, in the language now set.
    void retranslate();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class AudioWidget;
    friend class VideoWidget;

    void buildPopup();
    // The frame just decoded as an image, or a blank one when the decoder could not give it.
    void refreshImage();
    // Draws a record's sound into the sound picture without copying it anywhere.
    void drawAudio(const FrameData* record);
    // Frames the project really has: its frame count, 0 without a project.
    int frameCount() const;
    // Grows the frame and position labels to their texts, and the label row with them.
    void fitLabels();
    uint32_t positionBefore(int frame) const;
    // Sizes every label of the row to its text, and lays the panel out again.
    void refitLabels();

    QLabel* frameCaption = nullptr;
    QLabel* positionCaption = nullptr;
    QLabel* frameText = nullptr;
    QLabel* positionText = nullptr;
    QSlider* previewSlider = nullptr;
    QMenu* popup = nullptr;
    ZTAudio* audio = nullptr;
    ZTDecoder* decoder = nullptr;
    PreviewHost* host = nullptr;
    AudioWidget* audioArea = nullptr;
    VideoWidget* videoArea = nullptr;
    QWidget* labels = nullptr;
    Project* shownProject = nullptr;
    int audioHeight = 22;
    QPixmap* logoPicture = nullptr;
    FrameData record{};
    bool scroll = false;
    bool scrollAsked = false;
    int shown = -1;
    int requested = 0;
    int labelFrame = 0;
    uint32_t position = 0;
    int sliderValue = 0;
    int scrollFrame = 0;
    int lastSliderValue = 0;
    QPixmap soundPicture;

    // The decoded picture as an image, kept for the project so each frame refills it.
    QImage frameImage;
    // True while showFrame runs: requests made meanwhile only queue for its loop.
    bool showing = false;
};
