#pragma once

#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QString>

namespace skin_registry {

// Lists the plain files of `folder` (hidden ones included, links excluded) and
// returns them. Before that, walks each subfolder in turn: first its own
// subfolders, recursively, then the subfolder's own "*.qss" files, each
// registered under its base name and replacing an earlier entry. The files of
// `folder` itself are returned but not registered.
QList<QFileInfo> scan(const QString &folder, QMap<QString, QString> &registry);

// Maps the family the skins name ("微软雅黑", "Microsoft YaHei") to the
// installed WenQuanYi Micro Hei. Safe to call more than once.
void installFontSubstitutes();

} // namespace skin_registry
