#pragma once

#include <QLocale>
#include <QString>
#include <QValidator>
#include <QVariant>

#include <optional>

namespace K7V
{
/// The one rule for a number a person types into a field. A decimal (a frequency in MHz) is digits
/// with at most one decimal separator: the point, and where the person's language writes another
/// one, that one too ("518,200" is 518.2 under German). A whole number (a slot, a link ID, a count)
/// is digits only. Spaces around the number are ignored; a sign, an exponent or digit grouping is
/// never taken ("5.000" is no whole number, "1.234,5" no decimal), since a grouping read in silence
/// makes another number than the person meant.
///
/// As a validator (`NumberEntry` in QML) it keeps whatever is typed (Intermediate) and calls the
/// text Acceptable only when it reads as a number from `bottom` to `top`: Enter and Tab then commit
/// only such a text, and `refusalOf` gives the short reason to show at the field. GUI thread only.
class NumberEntry : public QValidator
{
    Q_OBJECT
    /// Digits only (else a decimal).
    Q_PROPERTY(bool wholeNumber READ IsWholeNumber WRITE SetWholeNumber NOTIFY wholeNumberChanged)
    Q_PROPERTY(double bottom READ GetBottom WRITE SetBottom NOTIFY bottomChanged)
    Q_PROPERTY(double top READ GetTop WRITE SetTop NOTIFY topChanged)
    /// Named after the bounds in the reason for a refusal ("MHz"); may be empty.
    Q_PROPERTY(QString unit READ GetUnit WRITE SetUnit NOTIFY unitChanged)
    /// Whether an empty text (or spaces) is taken, as no number (a field that may be left empty).
    Q_PROPERTY(bool optional READ IsOptional WRITE SetOptional NOTIFY optionalChanged)

public:
    explicit NumberEntry(QObject *parent = nullptr);

    /// The decimal the text names under `locale`'s decimal separator (and the point), or nothing.
    static std::optional<double> ReadDecimal(const QString &text, const QLocale &locale);
    /// The whole number the digits name (at most 15 of them), or nothing.
    static std::optional<double> ReadWhole(const QString &text);
    /// Why the text is not taken as a number of that kind from `bottom` to `top`, in a few words for
    /// the field; empty when it is taken.
    static QString Refusal(const QString &text, bool bWhole, double bottom, double top, const QString &unit,
                           const QLocale &locale);

    bool IsWholeNumber() const;
    void SetWholeNumber(bool bWhole);
    double GetBottom() const;
    void SetBottom(double bottom);
    double GetTop() const;
    void SetTop(double top);
    QString GetUnit() const;
    void SetUnit(const QString &unit);
    bool IsOptional() const;
    void SetOptional(bool bOptional);

    /// The number the text names within the bounds (a JavaScript number), or undefined (also for
    /// an empty text that is taken).
    Q_INVOKABLE QVariant valueOf(const QString &text) const;
    /// Why the text is refused, for the field; empty when it is taken.
    Q_INVOKABLE QString refusalOf(const QString &text) const;
    /// The decimal the text names, whatever the bounds, or undefined.
    Q_INVOKABLE QVariant decimalOf(const QString &text) const;
    /// The whole number the text names, whatever the bounds, or undefined.
    Q_INVOKABLE QVariant wholeOf(const QString &text) const;

    QValidator::State validate(QString &input, int &pos) const override;

Q_SIGNALS:
    // One signal a property, so that a binding of one (a top that follows the bottom) is not
    // told of its own writes.
    void wholeNumberChanged();
    void bottomChanged();
    void topChanged();
    void unitChanged();
    void optionalChanged();

private:
    bool m_bWhole = false;
    double m_bottom = 0;
    double m_top = 1e15;
    QString m_sUnit;
    bool m_bOptional = false;
};
} // namespace K7V
