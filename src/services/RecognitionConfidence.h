#pragma once

// How sure Tesseract is of what it read (its confidence, 0-100), as the
// steps after it weigh that: a step deletes or rewrites a word only when
// Tesseract doubts it, or when the ink gives evidence of its own.
namespace RecognitionConfidence {

// Below this Tesseract was guessing: screen icons, bullets and a compiler's
// marks read as letters come out at 16-58, words at 79 and more (JPEG-blurred
// words, which hold several letters, lower).
inline constexpr float doubted = 60;

// From this on Tesseract was sure of a word: a badge's digit reads at 87,
// icons read as letters at up to 78.
inline constexpr float sureWord = 85;

// From this on Tesseract was sure of a glyph: a curly quote read this surely
// is curly, whatever its lean.
inline constexpr float sureGlyph = 90;

} // namespace RecognitionConfidence
