#pragma once

// Answers the window's dialogs from queues and records what was asked, so no
// test ever waits on a modal window.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

#include "user_dialogs.h"

namespace unveil::testing {

struct ShownError {
  QString title;
  QString text;
};

class FakeDialogs : public UserDialogs {
 public:
  // Each dialog takes the next answer; an empty answer or an empty queue
  // cancels.
  std::deque<QString> openAnswers;
  std::deque<QString> saveAnswers;

  // The name and the folder each dialog was opened with, one entry per
  // showing.
  QStringList openPrefills;
  QStringList savePrefills;
  QStringList openFolders;
  QStringList saveFolders;
  std::vector<ShownError> errors;
  // Called as each dialog or box opens, to look at the window meanwhile.
  std::function<void()> onAsk;

  std::optional<QString> chooseFileToOpen(const QString& previous, const QString& folder) override {
    if (onAsk) onAsk();
    openPrefills.append(previous);
    openFolders.append(folder);
    return next(openAnswers);
  }
  std::optional<QString> chooseFileToSave(const QString& previous, const QString& folder) override {
    if (onAsk) onAsk();
    savePrefills.append(previous);
    saveFolders.append(folder);
    return next(saveAnswers);
  }
  void showError(const QString& title, const QString& text) override {
    if (onAsk) onAsk();
    errors.push_back({title, text});
  }

 private:
  static std::optional<QString> next(std::deque<QString>& answers) {
    if (answers.empty()) return std::nullopt;
    const QString answer = answers.front();
    answers.pop_front();
    if (answer.isEmpty()) return std::nullopt;
    return answer;
  }
};

}  // namespace unveil::testing
