/*
 * Installs an application-wide event filter. On each file dialog's Polish event, the filter gives
 * the dialog a proxy over its file system model that rewrites three display columns. Size and date
 * go through the default QLocale rather than the system one, and folders get a translated type
 * name. Every other role and column passes through unchanged.
 */
#include "app/window/RSDialogLocale.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace
{

// The columns of QFileSystemModel.
constexpr int SizeColumn = 1;
constexpr int TypeColumn = 2;
constexpr int DateColumn = 3;

class TLocaleFileModel : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // Only the display role is rewritten, and only when the source is a QFileSystemModel that
        // can give the file info.
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        case SizeColumn:
            return info.isDir() ? QString() : QLocale().formattedDataSize(info.size());
        case TypeColumn:
            if (info.isDir())
                return TDialogLocale::tr("Folder");
            break;
        case DateColumn:
            return QLocale().toString(info.lastModified(), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

TDialogLocale::TDialogLocale(QObject *parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool TDialogLocale::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        auto *dialog = qobject_cast<QFileDialog *>(watched);
        // A dialog that already has a proxy model keeps it, so the proxy is set at most once per
        // dialog.
        if (dialog && !dialog->proxyModel())
            dialog->setProxyModel(new TLocaleFileModel(dialog));
    }
    // The event still reaches the dialog; the filter never consumes it.
    return QObject::eventFilter(watched, event);
}
