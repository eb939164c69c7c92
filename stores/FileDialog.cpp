#include "FileDialog.h"

#include "UtilsFile.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QVariantMap>
#include <QWindow>

namespace K7V
{
/// The toolkit's file dialog with the name field read as the desktop's dialogs read it: a folder's
/// name enters the folder, "~" is the home folder, anything else names the file. Its own acceptance
/// would complete a name with a default suffix only when it has none, so "St.Paul" would stay
/// without one, and would not look for a typed name with the filter's suffix.
class FileDialogWidget : public QFileDialog
{
public:
    explicit FileDialogWidget(FileDialog *pOwner) : m_pOwner(pOwner) {}

    QLineEdit *NameEdit() const { return findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); }

    /// Lets Enter take the name as typed while the name field's completion list is open: the list
    /// would otherwise close on it, or put its first entry in the field. With an entry of the list
    /// chosen by the arrow keys, Enter completes the name with it, as the list does.
    void WatchCompletions()
    {
        const QLineEdit *pName = NameEdit();
        QAbstractItemView *pPopup = pName && pName->completer() ? pName->completer()->popup() : nullptr;
        if (pPopup && pPopup != m_pWatchedPopup)
        {
            pPopup->installEventFilter(this);
            m_pWatchedPopup = pPopup;
        }
    }

    bool eventFilter(QObject *pWatched, QEvent *pEvent) override
    {
        if (pWatched != m_pWatchedPopup)
            return QFileDialog::eventFilter(pWatched, pEvent);
        if (pEvent->type() == QEvent::Show || pEvent->type() == QEvent::Hide)
        {
            m_bCompletionChosen = false;
        }
        else if (pEvent->type() == QEvent::KeyPress)
        {
            switch (static_cast<QKeyEvent *>(pEvent)->key())
            {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                m_bCompletionChosen = true;
                break;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (m_bCompletionChosen)
                    break;
                m_pWatchedPopup->hide();
                accept();
                return true;
            default:
                break;
            }
        }
        return QFileDialog::eventFilter(pWatched, pEvent);
    }

    /// Enter or the accept button. A typed name that names a folder ("/", "..", "~", "Documents/")
    /// is entered and the name field cleared, as the desktop's dialogs do; anything else is the
    /// answer: in a save dialog the file the name names (Utils::TypedFilePath), in an open dialog
    /// the existing file it names as typed or with the filter's suffix.
    void accept() override
    {
        const QString sFolder = directory().absolutePath();
        QLineEdit *pName = NameEdit();
        if (!pName)
        {
            // The desktop's own dialog enters folders itself and gives the file it shows.
            const QString sShown = selectedFiles().value(0);
            if (sShown.isEmpty())
                return;
            m_sChosen = acceptMode() == QFileDialog::AcceptSave ? Utils::TypedFilePath(sShown, sFolder, m_pOwner->GetSuffix())
                                                                : sShown;
            QDialog::accept();
            return;
        }
        const QString sTyped = pName->text();
        if (const std::optional<QString> folder = Utils::TypedFolder(sTyped, sFolder))
        {
            setDirectory(*folder);
            pName->clear();
            return;
        }
        if (acceptMode() == QFileDialog::AcceptSave)
        {
            m_sChosen = Utils::TypedFilePath(sTyped, sFolder, m_pOwner->GetSuffix());
            QDialog::accept();
            return;
        }
        if (const std::optional<QString> file = Utils::TypedExistingFile(sTyped, sFolder, FilterSuffixes()))
        {
            m_sChosen = *file;
            QDialog::accept();
            return;
        }
        // A name that is no file: the toolkit says so.
        QFileDialog::accept();
    }

    /// The suffixes (without the dot) of the name filter chosen, "Session Files (*.tps)" giving
    /// "tps"; the owner's suffix when it has one.
    QStringList FilterSuffixes() const
    {
        if (!m_pOwner->GetSuffix().isEmpty())
            return {m_pOwner->GetSuffix()};
        static const QRegularExpression s_suffixPattern(QStringLiteral("\\*\\.([^\\s*?()\\[\\]]+)"));
        QStringList suffixes;
        for (QRegularExpressionMatchIterator it = s_suffixPattern.globalMatch(selectedNameFilter()); it.hasNext();)
            suffixes.append(it.next().captured(1));
        return suffixes;
    }

    /// Forgets the file of an earlier answer.
    void Reset() { m_sChosen.clear(); }

    void done(int nResult) override
    {
        const QString sFolder = directory().absolutePath();
        const QString sChosen =
            m_sChosen.isEmpty() && acceptMode() != QFileDialog::AcceptSave ? selectedFiles().value(0) : m_sChosen;
        QFileDialog::done(nResult);
        if (nResult == QDialog::Accepted && !sChosen.isEmpty())
            m_pOwner->Accept(sChosen, sFolder);
        else
            m_pOwner->Reject();
    }

private:
    FileDialog *m_pOwner;
    QString m_sChosen;
    QPointer<QAbstractItemView> m_pWatchedPopup;
    // An entry of the completion list was chosen with the arrow keys since the list opened.
    bool m_bCompletionChosen = false;
};

namespace
{
QString LocalFolder(const QUrl &folder)
{
    const QString sFolder = folder.isLocalFile() ? folder.toLocalFile() : folder.toString(QUrl::PreferLocalFile);
    return QDir::isAbsolutePath(sFolder) ? sFolder : QDir::homePath();
}

// Dialogs, questions and messages stand for the window they belong to. Tool windows do not: a
// person acts in them.
bool StandsForAnother(const QWindow *pWindow)
{
    const Qt::WindowType type = pWindow->type();
    return type == Qt::Dialog || type == Qt::Sheet || type == Qt::Popup;
}
} // namespace

QWindow *FileDialog::AskingWindow(QWindow *pFallback)
{
    // A question that has just been answered is hidden but may still hold the keyboard: what its
    // answer opens belongs to the window it stood for, never to it.
    QWindow *pWindow = QGuiApplication::focusWindow();
    while (pWindow != nullptr && (StandsForAnother(pWindow) || !pWindow->isVisible()) && pWindow->transientParent())
        pWindow = pWindow->transientParent();
    if (pWindow == nullptr || !pWindow->isVisible() || StandsForAnother(pWindow))
        return pFallback;
    return pWindow;
}

FileDialog::FileDialog(QObject *pParent) : QObject(pParent) {}

FileDialog::~FileDialog()
{
    delete m_pDialog;
}

void FileDialog::SetTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    if (m_pDialog)
        m_pDialog->setWindowTitle(title);
    emit titleChanged();
}

void FileDialog::SetNameFilters(const QStringList &nameFilters)
{
    if (m_nameFilters == nameFilters)
        return;
    m_nameFilters = nameFilters;
    if (m_pDialog)
        m_pDialog->setNameFilters(nameFilters);
    emit nameFiltersChanged();
}

void FileDialog::SetSaving(bool bSaving)
{
    if (m_bSaving == bSaving)
        return;
    m_bSaving = bSaving;
    emit savingChanged();
}

void FileDialog::SetSuffix(const QString &suffix)
{
    if (m_suffix == suffix)
        return;
    m_suffix = suffix;
    emit suffixChanged();
}

QUrl FileDialog::GetCurrentFolder() const
{
    if (m_pDialog && m_pDialog->isVisible())
        return QUrl::fromLocalFile(m_pDialog->directory().absolutePath());
    return m_currentFolder;
}

void FileDialog::SetCurrentFolder(const QUrl &folder)
{
    if (m_currentFolder == folder)
        return;
    m_currentFolder = folder;
    if (m_pDialog)
        m_pDialog->setDirectory(LocalFolder(folder));
    emit currentFolderChanged();
}

void FileDialog::SetSelectedFile(const QUrl &file)
{
    if (m_selectedFile == file)
        return;
    m_selectedFile = file;
    emit selectedFileChanged();
}

void FileDialog::SetParentWindow(QWindow *pWindow)
{
    if (m_pParentWindow == pWindow)
        return;
    m_pParentWindow = pWindow;
    emit parentWindowChanged();
}

bool FileDialog::IsVisible() const
{
    return m_pDialog && m_pDialog->isVisible();
}

QWindow *FileDialog::DialogWindow() const
{
    return IsVisible() ? m_pDialog->windowHandle() : nullptr;
}

void FileDialog::open()
{
    if (IsVisible())
        return;
    if (!m_pDialog)
        m_pDialog = new FileDialogWidget(this);
    FileDialogWidget *pDialog = m_pDialog;
    pDialog->Reset();
    pDialog->setWindowTitle(m_title);
    pDialog->setAcceptMode(m_bSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    pDialog->setFileMode(m_bSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The middlewares ask about an existing file themselves, once the suffix is on the name.
    pDialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    pDialog->setNameFilters(m_nameFilters);
    pDialog->setDirectory(LocalFolder(m_currentFolder));
    if (m_bSaving)
    {
        const QString sProposed = m_selectedFile.isLocalFile() ? m_selectedFile.toLocalFile() : m_selectedFile.path();
        pDialog->selectFile(sProposed.mid(sProposed.lastIndexOf(QLatin1Char('/')) + 1));
    }
    pDialog->setWindowModality(Qt::WindowModal);
    pDialog->winId();
    m_pOwnerWindow = AskingWindow(m_pParentWindow);
    if (m_pOwnerWindow)
        pDialog->windowHandle()->setTransientParent(m_pOwnerWindow);
    pDialog->show();
    pDialog->WatchCompletions();
    pDialog->raise();
    pDialog->activateWindow();
    FocusName();
    // The dialog settles its own focus once it is shown.
    QTimer::singleShot(0, pDialog, [this] { FocusName(); });
    emit visibleChanged();
}

void FileDialog::close()
{
    if (!IsVisible())
        return;
    m_pDialog->hide();
    emit visibleChanged();
}

QVariantMap FileDialog::nameField() const
{
    const QLineEdit *pName = m_pDialog ? m_pDialog->NameEdit() : nullptr;
    if (!pName)
        return {};
    return {{QStringLiteral("text"), pName->text()},
            {QStringLiteral("selectedText"), pName->selectedText()},
            {QStringLiteral("focused"), m_pDialog->focusWidget() == pName}};
}

void FileDialog::FocusName()
{
    QLineEdit *pName = m_pDialog ? m_pDialog->NameEdit() : nullptr;
    if (!pName || !m_pDialog->isVisible())
        return;
    pName->setFocus(Qt::OtherFocusReason);
    // The base name is selected, so what is typed replaces it and the suffix stays.
    const QString sText = pName->text();
    qsizetype nBase = sText.length();
    if (!m_suffix.isEmpty() && sText.endsWith(QLatin1Char('.') + m_suffix, Qt::CaseInsensitive))
        nBase -= m_suffix.length() + 1;
    pName->setSelection(0, int(nBase));
}

void FileDialog::Accept(const QString &sPath, const QString &sFolder)
{
    SetCurrentFolder(QUrl::fromLocalFile(sFolder));
    SetSelectedFile(QUrl::fromLocalFile(sPath));
    emit visibleChanged();
    emit accepted();
}

void FileDialog::Reject()
{
    emit visibleChanged();
    emit rejected();
}
} // namespace K7V
