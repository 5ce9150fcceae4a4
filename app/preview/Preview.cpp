#include "preview/Preview.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSlider>
#include <QTreeWidget>

#include "Frame.h"
#include "FrameViewItem.h"
#include "MenuIds.h"
#include "Project.h"
#include "ZTAudio.h"
#include "ZTDecoder.h"
#include "ZTTime.h"
#include "language.h"
#include "preview/PreviewHost.h"
#include "preview/PreviewPicture.h"

namespace {

constexpr int kLogoWidth = 240;
constexpr int kLogoHeight = 180;
constexpr int kSliderHeight = 30;

} // namespace

AudioWidget::AudioWidget(Preview* owner)
    : QWidget(owner), preview(owner)
{
    setObjectName(QStringLiteral("audio widget"));
}

void AudioWidget::mousePressEvent(QMouseEvent* event)
{
    preview->mousePressEvent(event);
}

void AudioWidget::paintEvent(QPaintEvent*)
{
    // The wave is drawn when a frame is shown; a repaint only copies it.
    if (preview->soundPicture.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, preview->soundPicture);
}

VideoWidget::VideoWidget(Preview* owner)
    : QWidget(owner), preview(owner)
{
    setObjectName(QStringLiteral("video widget"));
}

void VideoWidget::mousePressEvent(QMouseEvent* event)
{
    preview->mousePressEvent(event);
}

void VideoWidget::paintEvent(QPaintEvent*)
{
    // The shown picture (or the logo) was drawn into `picture` already: a repaint decodes nothing.
    if (picture.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, picture);
}

Preview::Preview(QWidget* parent, Project* project, PreviewHost* hostArg)
    : QWidget(parent), host(hostArg), shownProject(project)
{
    setObjectName(QStringLiteral("preview"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(pal);
    setAutoFillBackground(true);

    labels = new QWidget(this);
    auto* row = new QHBoxLayout(labels);
    row->setContentsMargins(5, 5, 5, 5);
    auto addLabel = [&](const QString& text) {
        auto* label = new QLabel(text, labels);
        label->setMinimumSize(label->sizeHint());
        row->addWidget(label, 0, Qt::AlignCenter);
        return label;
    };
    frameCaption = addLabel(localText(157));
    frameText = addLabel(QStringLiteral("----"));
    positionCaption = addLabel(localText(158));
    positionText = addLabel(QStringLiteral("--:--:--:---"));

    previewSlider = new QSlider(Qt::Horizontal, this);
    previewSlider->setObjectName(QStringLiteral("preview slider"));
    previewSlider->setMinimumSize(previewSlider->sizeHint().width(), kSliderHeight);
    previewSlider->setTracking(false);
    previewSlider->setEnabled(false);
    previewSlider->setTickPosition(QSlider::TicksBothSides);
    connect(previewSlider, &QSlider::valueChanged, this, &Preview::slotSliderChanged);

    audioArea = new AudioWidget(this);
    videoArea = new VideoWidget(this);

    logoPicture = new QPixmap(preview::logo(QPixmap::defaultDepth()));
    buildPopup();
}

Preview::~Preview()
{
    delete popup;
    delete logoPicture;
    // Also the shown project's decoder and sound reader: nothing else would free them.
    frameImage = QImage();
    delete decoder;
    delete audio;
}

void Preview::buildPopup()
{
    // Without a parent widget, as the menus of the frame list are.
    popup = new QMenu;
    for (int submenuId : {int(MenuId::SaveAnimationAs), int(MenuId::SavePictureAs), int(MenuId::SaveSoundAs)}) {
        QMenu* submenu = popup->addMenu(menuText(submenuId));
        submenu->menuAction()->setData(submenuId);
        for (int i = 0; i < preview::kSaveMenuEntryCount; ++i) {
            const preview::SaveMenuEntry& e = preview::kSaveMenuEntries[i];
            if (e.submenu == submenuId)
                submenu->addAction(menuText(e.id))->setData(e.id);
        }
    }
    connect(popup, &QMenu::triggered, this, [this](QAction* action) { slotMenuSelected(action->data().toInt()); });
}

int Preview::frameCount() const
{
    return shownProject ? int(std::min<uint32_t>(shownProject->projectData.frameCount, INT32_MAX)) : 0;
}

void Preview::setProject(Project* p)
{
    // The frame image may look at the decoder's buffer: let go of it first.
    frameImage = QImage();
    delete decoder;
    decoder = nullptr;
    delete audio;
    audio = nullptr;
    record.audioData = nullptr;
    record.audioSize = 0;

    if (p) {
        ProjectData& pd = p->projectData;
        decoder = new ZTDecoder(&pd, p->fd, p->loaderInitDecodeFrame, p->loaderDecodeFrame, p->loaderDecodeAudio, 0);
        if (pd.hasAudio) {
            const long double bytesPerMs =
                pd.samplesPerSecond / 1000.0L * (pd.bitsPerSample / 8) * pd.channels;
            const long double wanted = bytesPerMs * p->maxFrameDuration + 100;
            // A size no buffer can have fails the set-up like a refused one.
            bool ok = p->loaderDecodeAudio && wanted <= ZTAudio::kMaxPieceBytes;
            if (ok) {
                audio = new ZTAudio(&pd, p->path.constData(), p->loaderDecodeAudio);
                ok = audio->initAudio(1, uint32_t(wanted));
            }
            if (ok) {
                audioHeight = 30;
            } else {
                delete audio;
                audio = nullptr;
                audioHeight = 0;
            }
        }
        shown = -1;
        requested = 0;
        lastSliderValue = 0;
        shownProject = p;

        const int count = frameCount();
        {
            const QSignalBlocker blocker(previewSlider);
            if (count != 1) {
                previewSlider->setTickInterval(count > 100 ? count / 10 : 10);
                previewSlider->setRange(1, count);
            }
        }
        slotSliderChanged(1);
        if (count == 1)
            disableSlider();
        else
            enableSlider();
    } else {
        if (!shownProject)
            return;
        {
            const QSignalBlocker blocker(previewSlider);
            previewSlider->setValue(0);
        }
        frameText->setText(QStringLiteral("----"));
        positionText->setText(QStringLiteral("--:--:---"));
        shownProject = nullptr;
        shown = -1;
        requested = 0;
        disableSlider();
    }

    QResizeEvent event(size(), size());
    resizeEvent(&event);
}

void Preview::setFrame(int n, bool scrollToRow)
{
    // The decoder walks the record chain to n: a number the project does not have is no frame.
    if (!shownProject || n < 1 || n > frameCount())
        return;
    requested = n;
    scrollAsked = scrollToRow;
    showFrame();
}

void Preview::showFrame()
{
    // A request made while the loop below processes events is taken up by that loop.
    if (showing)
        return;
    showing = true;
    bool decodedAny = false;
    if (requested != 0) {
        Project* project = shownProject;
        ZTDecoder* frameDecoder = decoder;
        for (;;) {
            const bool decode = requested != shown;
            if (decode)
                scroll = scrollAsked;
            shown = requested;
            requested = 0;
            if (decode) {
                if (decoder)
                    decoder->displayFrame(uint32_t(shown), true, nullptr);
                refreshImage();
                decodedAny = true;
            }
            if (requested != 0)
                continue;
            copyFrameToPS(videoArea, videoArea->width(), videoArea->height(), false);
            if (!decodedAny) {
                showing = false;
                return;
            }
            if (audio) {
                record = decoder && decoder->currentFrameData ? *decoder->currentFrameData : FrameData{};
                uint8_t* sound = nullptr;
                uint32_t bytes = 0;
                audio->getFrameAudio(shown, sound, bytes);
                record.audioData = sound;
                record.audioSize = bytes;
                paintAudio(&record);
                // Painting goes on meanwhile; input waits, so no command can delete the project
                // under this loop, and anything else that changed it is checked for.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                if (shownProject != project || decoder != frameDecoder) {
                    project = shownProject;
                    frameDecoder = decoder;
                    decodedAny = false;
                    if (shownProject && requested != 0)
                        continue;
                    showing = false;
                    return;
                }
            }
            labelFrame = shown;
            position = positionBefore(shown);
            sliderValue = shown;
            updateSlider();
            updateText();
            if (requested == 0)
                break;
        }
    }
    showing = false;
    if (scroll) {
        scrollFrame = labelFrame;
        scrollToFrame();
    }
}

uint32_t Preview::positionBefore(int frame) const
{
    uint32_t sum = 0;
    const FrameData* r = shownProject ? shownProject->projectData.frames : nullptr;
    for (int i = 1; i < frame && r; ++i, r = r->next)
        sum += r->timecode;
    return sum;
}

void Preview::refreshImage()
{
    const ProjectData& pd = shownProject->projectData;
    const uint32_t format = pd.colorSpace;
    if (format != FOURCC_LUT8 && format != FOURCC_BGR3 && format != FOURCC_R555) {
        qDebug("Unknown image depth; using 32 bits");
        qDebug("Sorry, not implemented: Copying pixel data for colour formats other than FOURCC_BGR3 or "
               "FOURCC_LUT8 ");
    }
    // A decoder that did not reach the frame holds another picture, or none: show a blank one.
    static const DisplayData none{};
    const bool held = decoder && decoder->currentFrame == uint32_t(shown);
    preview::bufferToImage(frameImage, format, held ? decoder->displayData : none, pd.width, pd.height, pd.palette);
}

void Preview::copyFrameToPS(QPaintDevice* device, int width, int height, bool unscaled)
{
    if (!device)
        return;
    QImage picture;
    if (width > 0 && height > 0) {
        if (frameImage.isNull()) {
            picture = QImage(width, height, QImage::Format_RGB32);
            picture.fill(Qt::black);
        } else if (unscaled) {
            picture = frameImage.copy(0, 0, width, height);
        } else if (frameImage.size() == QSize(width, height)) {
            // The frame image may look at the decoder's buffer; the area keeps a copy of its own.
            picture = frameImage.convertToFormat(QImage::Format_RGB32);
        } else {
            picture = frameImage.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    // The video area keeps the picture and shows it at once; other devices are painted on.
    if (device == videoArea) {
        videoArea->picture = picture;
        videoArea->repaint();
        return;
    }
    if (picture.isNull())
        return;
    QPainter p(device);
    p.drawImage(0, 0, picture);
}

void Preview::updateSlider()
{
    const QSignalBlocker blocker(previewSlider);
    previewSlider->setValue(sliderValue);
    // The handle now stands on the shown frame, whoever asked for it: moving it back to where
    // it was last dragged must show that frame again.
    lastSliderValue = sliderValue;
}

void Preview::updateText()
{
    if (!shownProject)
        return;
    frameText->setText(QString::number(labelFrame));
    static ZTTime ownTime;
    ZTTime* time = host ? host->time() : &ownTime;
    if (shownProject->timeSystem == 2) {
        time->initFrameNumberToHHMMSSFF(uint32_t(shownProject->frameRate));
        positionText->setText(QString::fromLatin1(time->frameNumberToHHMMSSFF(uint32_t(labelFrame))));
    } else {
        positionText->setText(QString::fromLatin1(time->timeCodeToHHMMSS(position)));
    }
    fitLabels();
}

void Preview::fitLabels()
{
    // The labels were sized for their first texts; a time or a frame number wider than those
    // would be cut off. They grow, never shrink, so the row does not jump from frame to frame.
    bool grown = false;
    for (QLabel* label : {frameText, positionText}) {
        const QSize wanted = label->sizeHint().expandedTo(label->minimumSize());
        if (wanted != label->minimumSize()) {
            label->setMinimumSize(wanted);
            grown = true;
        }
    }
    if (!grown)
        return;
    const QSize row = labels->minimumSizeHint();
    labels->setGeometry((width() - row.width()) / 2, labels->y(), row.width(), row.height());
}

void Preview::retranslate()
{
    frameCaption->setText(localText(157));
    positionCaption->setText(localText(158));
    for (QAction* sub : popup->actions()) {
        sub->setText(menuText(sub->data().toInt()));
        if (QMenu* menu = sub->menu())
            for (QAction* entry : menu->actions())
                entry->setText(menuText(entry->data().toInt()));
    }
    refitLabels();
}

void Preview::refitLabels()
{
    // Sized for the texts of the other language, the labels would cut theirs off or leave gaps.
    for (QLabel* label : {frameCaption, frameText, positionCaption, positionText})
        label->setMinimumSize(label->sizeHint());
    QResizeEvent event(size(), size());
    resizeEvent(&event);
}

QSize Preview::sizeHint() const
{
    const int used = labels->minimumSizeHint().height() + previewSlider->minimumHeight();
    return {kLogoWidth * 3 / 2, kLogoHeight + used + 40};
}

void Preview::scrollToFrame()
{
    if (!shownProject || !host || scrollFrame < 1)
        return;
    Frame* f = shownProject->frameHead;
    for (int i = 1; i < scrollFrame && f; ++i)
        f = f->nextFrame();
    QTreeWidget* list = host->frameView();
    if (!f || !list)
        return;
    QTreeWidgetItem* item = f->viewItem();
    if (!item)
        return;
    // The list allows several selected rows; making this one current leaves the others alone.
    list->setCurrentItem(item);
    item->setSelected(true);
}

void Preview::displayLogo()
{
    const QSize area = videoArea->size();
    if (area.isEmpty() || !logoPicture) {
        videoArea->picture = QImage();
        videoArea->repaint();
        return;
    }
    QImage picture(area, QImage::Format_RGB32);
    picture.fill(QColor(192, 192, 192));
    {
        QPainter p(&picture);
        p.scale(float(area.width()) / float(kLogoWidth), float(area.height()) / float(kLogoHeight));
        p.drawPixmap(0, 0, *logoPicture);
    }
    videoArea->picture = picture;
    videoArea->repaint();
}

void Preview::eraseAudioCanvas()
{
    if (!soundPicture.isNull())
        soundPicture.fill(Qt::black);
    audioArea->repaint();
}

void Preview::drawAudio(const FrameData* sound)
{
    const int w = audioArea->width();
    const int h = audioArea->height();
    if (h < 2 || w < 2 || soundPicture.isNull())
        return;
    soundPicture.fill(Qt::black);
    QPainter p(&soundPicture);
    p.setPen(Qt::darkGray);
    p.drawLine(0, 0, 0, h - 1);
    p.drawLine(0, h - 1, w - 1, h - 1);
    p.setPen(Qt::white);
    p.drawLine(1, 0, w - 1, 0);
    p.drawLine(w - 1, 0, w - 1, h - 1);
    if (!sound || !shownProject)
        return;
    const ProjectData& pd = shownProject->projectData;
    const auto lines = preview::waveformLines(pd.channels, pd.bitsPerSample,
                                              static_cast<const uint8_t*>(sound->audioData), sound->audioSize, w, h);
    for (const preview::WaveLine& l : lines)
        p.drawLine(l.x, l.top, l.x, l.bottom);
}

void Preview::paintAudio(FrameData* sound)
{
    if (audioArea->width() < 2 || audioArea->height() < 2)
        return;
    drawAudio(sound);
    audioArea->repaint();
}

void Preview::disableSlider()
{
    previewSlider->setEnabled(false);
}

void Preview::enableSlider()
{
    previewSlider->setEnabled(true);
}

void Preview::slotSliderChanged(int value)
{
    if (!shownProject || value == lastSliderValue)
        return;
    setFrame(value, true);
    lastSliderValue = value;
}

void Preview::slotCopyToClipboard() {}

void Preview::slotMenuSelected(int id)
{
    const char* name = preview::saverName(id);
    // Saving needs a project to save from.
    if (!name || !shownProject || !host)
        return;
    host->saveWithSaver(QString::fromLatin1(name));
}

void Preview::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Without a project there is nothing to save.
    if (shownProject)
        popup->exec(event->globalPosition().toPoint());
}

void Preview::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // The labels were sized for the font they were made with; a new font (the Font command)
    // sizes them again, or their texts would be cut off.
    for (QLabel* label : labels->findChildren<QLabel*>())
        label->setMinimumSize(label->sizeHint());
    resizeEvent(nullptr);
}

void Preview::resizeEvent(QResizeEvent*)
{
    const int W = width();
    const int H = height();
    const int maxW = (W / 3) * 2;

    labels->hide();
    previewSlider->hide();
    audioArea->hide();
    videoArea->hide();
    const QSize labelSize = labels->minimumSizeHint();
    const QSize sliderSize = previewSlider->minimumSize();
    labels->resize(labelSize);
    previewSlider->resize(sliderSize);

    int used = labelSize.height() + sliderSize.height();
    if (audio)
        used += audioHeight + 5;
    const int pictureWidth = shownProject ? shownProject->projectData.width : kLogoWidth;
    const int pictureHeight = shownProject ? shownProject->projectData.height : kLogoHeight;
    const QSize fitted = preview::fitVideoSize(W, H, used, pictureWidth, pictureHeight);
    const int pw = fitted.width();
    const int ph = fitted.height();
    videoArea->resize(pw, ph);

    int gap = 0;
    if (!shownProject)
        gap = (H - ph) / 2;
    else if (audio)
        gap = (H - used - ph) / 5;
    else
        gap = (H - used - ph) / 4;

    int y = gap;
    if (shownProject) {
        labels->move((W - labelSize.width()) / 2, gap);
        y = 2 * gap + labels->height();
    }
    if (shownProject && audio) {
        audioArea->resize(maxW, audioHeight);
        audioArea->move((W - audioArea->width()) / 2, y);
        audioArea->show();
        y += audioArea->height() + gap;
    }
    videoArea->move((W - pw) / 2, y);
    y += ph + gap;
    if (shownProject) {
        previewSlider->move((W - sliderSize.width()) / 2, y);
        previewSlider->show();
        labels->show();
    } else {
        displayLogo();
    }
    videoArea->show();

    soundPicture = audioArea->size().isEmpty() ? QPixmap() : QPixmap(audioArea->size());
    if (!soundPicture.isNull())
        soundPicture.fill(Qt::black);
    // The areas changed size: draw the shown frame and its sound again from what is held.
    if (shownProject && shown > 0) {
        copyFrameToPS(videoArea, videoArea->width(), videoArea->height(), false);
        if (audio && record.audioSize)
            drawAudio(&record);
    }
}
