// What the small input dialogs and the notice share: a modal dialog with a vertical layout
// inside a 10-pixel border, and the row of answer buttons along its bottom. Also the width a
// list of the dialogs needs for its entries.
#pragma once

#include <functional>

class QAbstractItemView;
class QBoxLayout;
class QDialog;
class QString;
class QVBoxLayout;

namespace dialogparts {

// Names the dialog, makes it modal and gives it its vertical layout.
QVBoxLayout* startLayout(QDialog* dialog, const QString& objectName);

// How one dialog's row looks: the spacing between the buttons, the localtext numbers of the
// accepting, the rejecting and the help button (0: no help button), whether the accepting
// button is the default one and whether each button keeps exactly its preferred size.
struct Row {
    int spacing;
    int acceptText;
    int rejectText;
    int helpText;
    bool acceptIsDefault;
    bool fixedSize;
};

// Adds the row of buttons at the end of `layout`, each centred and at least its preferred size.
// The accepting button runs `onAccept`, the rejecting one rejects the dialog, the help button
// runs `onHelp`. No button is auto-default, so Return presses the default button whichever has
// the focus, and nothing where there is no default button.
void addAnswerRow(QBoxLayout* layout, QDialog* dialog, const Row& row, const std::function<void()>& onAccept,
                  const std::function<void()>& onHelp = {});

// The width `list` needs to show its longest entry whole in its own font, with room for a
// vertical scroll bar when `withScrollBar`.
int entriesWidth(QAbstractItemView* list, bool withScrollBar);

} // namespace dialogparts
