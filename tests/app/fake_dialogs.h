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

struct AskedQuestion {
  QString title;
  QString question;
};

class FakeDialogs : public UserDialogs {
 public:
  // Each dialog takes the next answer; an empty answer or an empty queue
  // cancels.
  std::deque<QString> openAnswers;
  std::deque<QString> saveAnswers;
  std::deque<QString> saveAsAnswers;
  // Each question takes the next answer; an empty queue answers no.
  std::deque<bool> askAnswers;

  // The name and the folder each dialog was opened with, one entry per
  // showing.
  QStringList openPrefills;
  QStringList savePrefills;
  QStringList openFolders;
  QStringList saveFolders;
  // Each save dialog of its own: what it suggested and how it looked.
  struct SaveAsShowing {
    QString suggested;
    SaveDialogLook look;
  };
  std::vector<SaveAsShowing> saveAsShowings;
  // Each question's title and text.
  std::vector<AskedQuestion> questions;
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
  std::optional<QString> chooseFileToSaveAs(const QString& suggested,
                                            const SaveDialogLook& look) override {
    if (onAsk) onAsk();
    saveAsShowings.push_back({suggested, look});
    return next(saveAsAnswers);
  }
  bool ask(const QString& title, const QString& question) override {
    if (onAsk) onAsk();
    questions.push_back({title, question});
    if (askAnswers.empty()) return false;
    const bool answer = askAnswers.front();
    askAnswers.pop_front();
    return answer;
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
