#pragma once

// For tests that check spreadsheet files with openpyxl, through the Python helpers beside this file.

#include "TestSupport.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace TestSupport
{
/// Runs the Python helper tests/support/`sName` with the system interpreter.
inline ProcessResult_t RunSupportScript(const QString &sName, const QStringList &args)
{
    QFile file(SourcePath(QStringLiteral("tests/support/") + sName));
    if (!file.open(QIODevice::ReadOnly))
    {
        ProcessResult_t result;
        result.err = "cannot read " + file.fileName().toUtf8();
        return result;
    }
    return RunPython(QString::fromUtf8(file.readAll()), args);
}

/// Writes the spreadsheet fixtures of the tests into `sFolder` (make_workbooks.py).
inline ProcessResult_t MakeWorkbookFixtures(const QString &sFolder)
{
    return RunSupportScript(QStringLiteral("make_workbooks.py"), {sFolder});
}

/// The workbook as openpyxl sees it (dump_workbook.py); an empty object when openpyxl cannot read it.
inline QJsonObject DumpWithOpenpyxl(const QString &sPath)
{
    const auto result = RunSupportScript(QStringLiteral("dump_workbook.py"), {sPath});
    if (result.exitCode != 0)
        qInfo() << "openpyxl failed:" << result.err;
    return QJsonDocument::fromJson(result.out).object();
}
} // namespace TestSupport
