/*
 * Gives a button a right-click menu of alternative measures and a tooltip describing it. Each
 * request builds a new menu that deletes itself on closing, and the chosen item passes its
 * FinderMeasure to the callback.
 */
#include "finder_menu.h"

#include <QMenu>
#include <QPushButton>

namespace unveil {

void installFinderMenu(QPushButton* button, std::function<void(FinderMeasure)> find) {
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  button->setToolTip(
      QString::fromUtf8("左クリック：画像の各チャンネルの最大と最小を白と黒の点にします。\n"
                        "右クリック：明るい側と暗い側の 0.1 %・0.5 %・2 % を除く求め方と、"
                        "自動の求め方のメニューを開きます。"));
  QObject::connect(button, &QWidget::customContextMenuRequested, button, [button, find](QPoint at) {
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("FinderMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The shares are in millionths: 1'000 is 0.1 % and 20'000 is 2 %. The last item sets the
    // automatic flag instead.
    const std::pair<const char*, FinderMeasure> items[] = {
        {"明るい側と暗い側の 0.1 % を除いて求める", {ClipShare{1'000}, false}},
        {"明るい側と暗い側の 0.5 % を除いて求める", {ClipShare{5'000}, false}},
        {"明るい側と暗い側の 2 % を除いて求める", {ClipShare{20'000}, false}},
        {"自動（白飛び・黒つぶれのないブロックの平均から）で求める", {ClipShare{}, true}},
    };
    for (const auto& [text, measure] : items) {
      QObject::connect(menu->addAction(QString::fromUtf8(text)), &QAction::triggered, menu,
                       [find, measure = measure] { find(measure); });
    }
    // The signal gives a position within the button, while popup expects a screen position.
    menu->popup(button->mapToGlobal(at));
  });
}

}  // namespace unveil
