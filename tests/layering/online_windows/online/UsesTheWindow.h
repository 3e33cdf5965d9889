// A core header of online/ that includes the folder's window: the check must name it.
#pragma once

#include "online/CDownloadProgressDlg.h"
