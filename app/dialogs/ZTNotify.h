// A notice of a few lines with a "Show this message next time" box. Ok with the box unticked
// stores the key as true, so the caller can leave the notice out next time.
#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QConfig;

class ZTNotify : public QDialog {
    Q_OBJECT
public:
    // The lines are localtext texts firstText .. firstText + count - 1. The store is borrowed
    // and must outlive the notice.
    ZTNotify(QWidget* parent, int firstText, int count, const char* key, QConfig* config);
    ~ZTNotify() override;

public slots:
    void doAccept();

private:
    QCheckBox* checkBox = nullptr;
    QConfig* config = nullptr;
    QString key;
};
