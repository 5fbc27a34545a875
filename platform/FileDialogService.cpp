// Out-of-line destructor of the file dialog service.
#include "platform/FileDialogService.h"

IFileDialogService::~IFileDialogService() = default;
