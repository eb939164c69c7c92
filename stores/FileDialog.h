#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWindow>

namespace K7V
{
class FileDialogWidget;

/// One file dialog of the middlewares, for opening or for saving a file: the toolkit's widget file
/// dialog, or the desktop's own one where the platform theme offers it. The dialog is transient for
/// the window that has the keyboard when it opens (else `parentWindow`) and modal to it.
///
/// A save dialog opens with its name field holding the keyboard and the name proposed in
/// `selectedFile` with its base name (the name without `suffix`) selected. In every dialog, Enter
/// on a name that names an existing folder ("/", "..", "~", "~/shows", "old/", absolute or
/// relative) enters that folder and clears the field. Otherwise a save dialog takes the name: "~/"
/// inside the home folder, another absolute name as it is, a relative one inside the folder shown,
/// with `suffix` added unless the name ends with it (Utils::TypedFilePath); this is the one place a
/// saved file gets its suffix. It never asks about an existing file itself. An open dialog takes
/// the existing file the name names, as typed or else with the chosen filter's suffix.
///
/// After `accepted`, `selectedFile` is the file as a "file:" URL and `currentFolder` the folder
/// shown. GUI thread only; needs the widget application object.
class FileDialog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ GetTitle WRITE SetTitle NOTIFY titleChanged)
    Q_PROPERTY(QStringList nameFilters READ GetNameFilters WRITE SetNameFilters NOTIFY nameFiltersChanged)
    Q_PROPERTY(bool saving READ IsSaving WRITE SetSaving NOTIFY savingChanged)
    Q_PROPERTY(QString suffix READ GetSuffix WRITE SetSuffix NOTIFY suffixChanged)
    Q_PROPERTY(QUrl currentFolder READ GetCurrentFolder WRITE SetCurrentFolder NOTIFY currentFolderChanged)
    Q_PROPERTY(QUrl selectedFile READ GetSelectedFile WRITE SetSelectedFile NOTIFY selectedFileChanged)
    Q_PROPERTY(QWindow *parentWindow READ GetParentWindow WRITE SetParentWindow NOTIFY parentWindowChanged)
    Q_PROPERTY(bool visible READ IsVisible NOTIFY visibleChanged)
    Q_PROPERTY(QWindow *ownerWindow READ GetOwnerWindow NOTIFY visibleChanged)

public:
    explicit FileDialog(QObject *pParent = nullptr);
    ~FileDialog() override;

    QString GetTitle() const { return m_title; }
    void SetTitle(const QString &title);
    QStringList GetNameFilters() const { return m_nameFilters; }
    void SetNameFilters(const QStringList &nameFilters);
    bool IsSaving() const { return m_bSaving; }
    void SetSaving(bool bSaving);
    /// Without the dot: "tps", "xlsx", "csv"; empty for none.
    QString GetSuffix() const { return m_suffix; }
    void SetSuffix(const QString &suffix);
    QUrl GetCurrentFolder() const;
    void SetCurrentFolder(const QUrl &folder);
    QUrl GetSelectedFile() const { return m_selectedFile; }
    void SetSelectedFile(const QUrl &file);
    QWindow *GetParentWindow() const { return m_pParentWindow; }
    void SetParentWindow(QWindow *pWindow);
    bool IsVisible() const;

    /// The window the dialog was last shown for (its transient parent), also after it closed:
    /// what follows from its answer belongs there. Null before it was shown.
    QWindow *GetOwnerWindow() const { return m_pOwnerWindow; }

    /// The window a dialog, question or message belongs to: the one the person acted in. That is
    /// the window with the keyboard, or, when a dialog, question or message has it (or one that
    /// is closing still does), the window that one belongs to; `pFallback` when none is on screen.
    static QWindow *AskingWindow(QWindow *pFallback);

    /// Shows the dialog, set up from the properties.
    Q_INVOKABLE void open();
    /// Hides the dialog without an answer.
    Q_INVOKABLE void close();
    /// What the name field shows: {"text", "selectedText", "focused" (it has the dialog's
    /// keyboard)}; empty where the desktop's own dialog is shown.
    Q_INVOKABLE QVariantMap nameField() const;

    /// The window the dialog shows in while it is open (null before and after).
    QWindow *DialogWindow() const;

signals:
    void titleChanged();
    void nameFiltersChanged();
    void savingChanged();
    void suffixChanged();
    void currentFolderChanged();
    void selectedFileChanged();
    void parentWindowChanged();
    void visibleChanged();
    void accepted();
    void rejected();

private:
    friend class FileDialogWidget;
    /// From the widget: the file the user chose, as a local path.
    void Accept(const QString &sPath, const QString &sFolder);
    void Reject();
    void FocusName();

    QString m_title;
    QStringList m_nameFilters;
    bool m_bSaving = false;
    QString m_suffix;
    QUrl m_currentFolder;
    QUrl m_selectedFile;
    QPointer<QWindow> m_pParentWindow;
    QPointer<QWindow> m_pOwnerWindow;
    FileDialogWidget *m_pDialog = nullptr;
};
} // namespace K7V
