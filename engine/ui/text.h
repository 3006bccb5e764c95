/*
 * Holds a label's text and style as plain public fields, which Register exposes to reflection.
 */
#pragma once
#include <string>

#include "engine/ui/graphic.h"

namespace torvane::engine {

/// A text label drawn in its rectangle.
class Text : public Graphic {
 public:
  // Rows of three, left to right from the top: MiddleRight is 5, row 1, column 2.
  enum class Alignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
  enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

  std::string text;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  Alignment alignment = Alignment::UpperLeft;

  static void Register(TypeBuilder<Text>& t);
};

}  // namespace torvane::engine
