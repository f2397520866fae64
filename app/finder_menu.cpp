#include "finder_menu.h"

#include <QMenu>
#include <QPushButton>

namespace unveil {

void installFinderMenu(QPushButton* button, std::function<void(FinderMeasure)> find) {
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(button, &QWidget::customContextMenuRequested, button, [button, find](QPoint at) {
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("FinderMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::pair<const char*, FinderMeasure> items[] = {
        {"明るい側と暗い側の 0.1 % を除いて求める", {ClipShare{1'000}, false}},
        {"明るい側と暗い側の 0.5 % を除いて求める", {ClipShare{5'000}, false}},
        {"明るい側と暗い側の 2 % を除いて求める", {ClipShare{20'000}, false}},
        {"自動（JPEG の 8×8 ブロックの平均から）で求める", {ClipShare{}, true}},
    };
    for (const auto& [text, measure] : items) {
      QObject::connect(menu->addAction(QString::fromUtf8(text)), &QAction::triggered, menu,
                       [find, measure = measure] { find(measure); });
    }
    menu->popup(button->mapToGlobal(at));
  });
}

}  // namespace unveil
