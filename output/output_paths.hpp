#pragma once

#include "output/settings_reader.hpp"

#include <QString>
#include <functional>

namespace orvane::output {

/// Whether new files can be made in `folder`, found out by making one: permission bits alone
/// miss read-only mounts, access lists and missing folders.
bool can_create_files_in(const QString& folder);

/// The "conf.ini" to read: the program folder's when there is one, else the one in the
/// user's configuration folder (QStandardPaths::AppConfigLocation), which may not exist.
QString resolve_settings_file(const QString& program_folder);

/// Where the CSV file and, by default, captures go: the program folder when files can be made
/// in it, else the user's documents folder (made if missing). `can_write` decides writability.
QString writable_output_folder(const QString& program_folder,
                               const std::function<bool(const QString&)>& can_write);

/// `writable_output_folder` with the real check `can_create_files_in`.
QString writable_output_folder(const QString& program_folder);

/// The settings of an installed program: `resolve_settings_file`'s "conf.ini", captures by
/// default in `writable_output_folder`.
Settings read_user_settings(const QString& program_folder);

} // namespace orvane::output
