/*
 * A footnote-sized label pairing a lock-shield symbol with the fixed privacy promise, in secondary
 * ink.
 */
#include "support/design/PrivacyFootnote.h"

const QString PrivacyFootnote::promise = QStringLiteral("On your computer. Out of the cloud.");

PrivacyFootnote::PrivacyFootnote(QWidget *parent)
    : SymbolLabel(QStringLiteral("lock.shield"), promise, DesignTokens::FontRole::footnote,
                  SystemColours::Ink::secondary, parent)
{
}
