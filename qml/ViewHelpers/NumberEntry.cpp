#include "NumberEntry.h"

#include <cmath>

namespace K7V
{
namespace
{
// More digits than a double holds exactly would read as another number.
constexpr qsizetype s_nMaxWholeDigits = 15;
// A top from here on bounds nothing a person types.
constexpr double s_unbounded = 1e15;

bool IsDigits(QStringView text)
{
    for (const QChar c : text)
    {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

// A bound as the reason for a refusal names it: in the C form, as frequencies are shown everywhere.
QString BoundText(double value)
{
    return QString::number(value, 'g', 15);
}

// The example a refusal gives for a decimal: the person's separator where it is not the point.
QString DecimalExample(const QLocale &locale)
{
    const QString separator = locale.decimalPoint();
    return QStringLiteral("518") + (separator.size() == 1 ? separator : QStringLiteral(".")) + QStringLiteral("200");
}
} // namespace

NumberEntry::NumberEntry(QObject *parent) : QValidator(parent) {}

std::optional<double> NumberEntry::ReadWhole(const QString &text)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty() || digits.size() > s_nMaxWholeDigits || !IsDigits(digits))
        return std::nullopt;
    return digits.toDouble();
}

std::optional<double> NumberEntry::ReadDecimal(const QString &text, const QLocale &locale)
{
    const QString trimmed = text.trimmed();
    // The point always separates the decimals; the person's own separator too, where it is one
    // character other than the point (a locale's grouping character is never taken).
    const QString localeSeparator = locale.decimalPoint();
    qsizetype separatorAt = -1;
    for (qsizetype i = 0; i < trimmed.size(); ++i)
    {
        const QChar c = trimmed.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            continue;
        const bool bSeparator = c == QLatin1Char('.') || (localeSeparator.size() == 1 && c == localeSeparator.at(0));
        if (!bSeparator || separatorAt >= 0)
            return std::nullopt;
        separatorAt = i;
    }
    const QStringView whole = separatorAt >= 0 ? QStringView(trimmed).left(separatorAt) : QStringView(trimmed);
    const QStringView decimals = separatorAt >= 0 ? QStringView(trimmed).mid(separatorAt + 1) : QStringView();
    if (whole.isEmpty() && decimals.isEmpty())
        return std::nullopt;
    if (whole.size() > s_nMaxWholeDigits)
        return std::nullopt;
    // Read in the C form, whatever the process's own locale.
    const QString cForm = (whole.isEmpty() ? QStringLiteral("0") : whole.toString()) + QLatin1Char('.') +
                          (decimals.isEmpty() ? QStringLiteral("0") : decimals.toString());
    bool bOk = false;
    const double value = QLocale::c().toDouble(cForm, &bOk);
    if (!bOk || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString NumberEntry::Refusal(const QString &text, bool bWhole, double bottom, double top, const QString &unit,
                             const QLocale &locale)
{
    const QString unitText = unit.isEmpty() ? QString() : QLatin1Char(' ') + unit;
    if (text.trimmed().isEmpty())
        return bWhole ? tr("Type a whole number")
                      : tr("Type a number, e.g. %1%2").arg(DecimalExample(locale), unitText);
    const std::optional<double> value = bWhole ? ReadWhole(text) : ReadDecimal(text, locale);
    if (!value)
    {
        return bWhole ? tr("Digits only, without separators")
                      : tr("Digits and one decimal mark, e.g. %1%2").arg(DecimalExample(locale), unitText);
    }
    if (*value < bottom || *value > top)
    {
        return top >= s_unbounded ? tr("%1%2 or more").arg(BoundText(bottom), unitText)
                                  : tr("From %1 to %2%3").arg(BoundText(bottom), BoundText(top), unitText);
    }
    return QString();
}

bool NumberEntry::IsWholeNumber() const
{
    return m_bWhole;
}

void NumberEntry::SetWholeNumber(bool bWhole)
{
    if (m_bWhole == bWhole)
        return;
    m_bWhole = bWhole;
    emit wholeNumberChanged();
    emit changed();
}

double NumberEntry::GetBottom() const
{
    return m_bottom;
}

void NumberEntry::SetBottom(double bottom)
{
    if (m_bottom == bottom)
        return;
    m_bottom = bottom;
    emit bottomChanged();
    emit changed();
}

double NumberEntry::GetTop() const
{
    return m_top;
}

void NumberEntry::SetTop(double top)
{
    if (m_top == top)
        return;
    m_top = top;
    emit topChanged();
    emit changed();
}

QString NumberEntry::GetUnit() const
{
    return m_sUnit;
}

void NumberEntry::SetUnit(const QString &unit)
{
    if (m_sUnit == unit)
        return;
    m_sUnit = unit;
    emit unitChanged();
}

bool NumberEntry::IsOptional() const
{
    return m_bOptional;
}

void NumberEntry::SetOptional(bool bOptional)
{
    if (m_bOptional == bOptional)
        return;
    m_bOptional = bOptional;
    emit optionalChanged();
    emit changed();
}

QVariant NumberEntry::valueOf(const QString &text) const
{
    if (text.trimmed().isEmpty() || !refusalOf(text).isEmpty())
        return QVariant();
    return m_bWhole ? *ReadWhole(text) : *ReadDecimal(text, locale());
}

QString NumberEntry::refusalOf(const QString &text) const
{
    if (m_bOptional && text.trimmed().isEmpty())
        return QString();
    return Refusal(text, m_bWhole, m_bottom, m_top, m_sUnit, locale());
}

QVariant NumberEntry::decimalOf(const QString &text) const
{
    const std::optional<double> value = ReadDecimal(text, locale());
    return value ? QVariant(*value) : QVariant();
}

QVariant NumberEntry::wholeOf(const QString &text) const
{
    const std::optional<double> value = ReadWhole(text);
    return value ? QVariant(*value) : QVariant();
}

QValidator::State NumberEntry::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    // Nothing typed is ever thrown away: the field keeps the person's text and tells why it is not
    // taken.
    return refusalOf(input).isEmpty() ? Acceptable : Intermediate;
}
} // namespace K7V
