/*
 * Maps the two OCR engine cases to their stored raw strings and display texts. Parsing goes
 * through the shared raw-value lookup, and every accessor treats any case other than vision as
 * mlx.
 */
#include "models/OCREngine.h"

#include "foundation/RawValueCases.h"

std::optional<OCREngine> OCREngine::fromRawValue(QStringView rawValue)
{
    return caseWithRawValue<OCREngine>(rawValue);
}

QList<OCREngine> OCREngine::allCases()
{
    return {vision, mlx};
}

QString OCREngine::rawValue() const
{
    return value_ == vision ? QStringLiteral("vision") : QStringLiteral("mlx");
}

QString OCREngine::title() const
{
    return value_ == vision ? QStringLiteral("Tesseract") : QStringLiteral("Local MLX");
}

QString OCREngine::symbol() const
{
    return value_ == vision ? QStringLiteral("apple.logo") : QStringLiteral("cpu");
}
