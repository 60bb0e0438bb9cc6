/*
 * Tests whether a font's digits share one width, and flattens a text's digits for comparison: "20m
 * 41" and "20m 42" both become "00m 00".
 */
#include "DigitShape.h"

#include <QFont>
#include <QFontMetrics>

namespace quorvel {

bool digitsAllAsWide(const QFont &font)
{
    const QFontMetrics metrics(font);
    const int zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != zero)
            return false;
    return true;
}

QString digitShape(QString text)
{
    for (QChar &c : text)
        if (c >= u'1' && c <= u'9')
            c = u'0';
    return text;
}

} // namespace quorvel
