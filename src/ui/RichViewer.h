#pragma once
// A read-only viewer of RTF documents.
#include <string>

#include "ui/Window.h"

namespace eapack {

// A read-only rich-text box with a vertical scroll bar; lines wrap at its width. The rich-edit DLL
// comes from the system folder (msftedit, else riched20) and stays loaded until the program ends.
class TRichViewer : public TWindow {
public:
  // Raises EOSError when neither rich-edit DLL can be loaded.
  TRichViewer(const TWindow &parent, int id, const TBounds &bounds);

  // Shows `text`: formatted when it is RTF (it starts with "{\rtf"), else as plain text in UTF-8 in
  // the viewer's font. The view goes back to the top.
  void Load(const std::string &text);

private:
  void ColourDefaultText();
};

} // namespace eapack
