#pragma once
// A modal two-button dialog (title, message, confirm, cancel), the stand-in
// for a phone's native one. It sits on its own canvas above every other one
// and blocks presses to everything below while open.
#include <functional>
#include <string>

#include "platform/core/ref.h"
#include "platform/ui/ui_component.h"

namespace eng {

class Button;
class Scene;
class Text;

class UIDialog : public UIComponent {
 public:
  struct Options {
    std::string title;
    std::string message;
    std::string confirmText = "Yes";
    std::string cancelText = "No";
    std::function<void()> onConfirm;
    std::function<void()> onCancel;
    std::string font;  // empty: the default font
  };
  static constexpr int kSortingOrder = 30000;

  // Opens a dialog; one already open closes first, without its callbacks.
  static UIDialog* Open(Scene& scene, Options options);
  static UIDialog* Current(Scene& scene);

  // As tapping the buttons: the dialog closes, then the callback runs.
  void Confirm();
  void Cancel();
  // Closes without a callback.
  void Close();

  const Options& options() const { return options_; }
  Text* titleText() const { return title_.get(); }
  Text* messageText() const { return message_.get(); }
  Button* confirmButton() const { return confirm_.get(); }
  Button* cancelButton() const { return cancel_.get(); }

 private:
  Options options_;
  Ref<Text> title_, message_;
  Ref<Button> confirm_, cancel_;
  bool closed_ = false;
};

}  // namespace eng
