#pragma once
// The kit's own pages as the shell joins them: an article opens in
// BCBrivoDetailsArticleViewController, the profile is
// BCBrivoProfileViewController (whose dossiers open their articles the
// same way).

#include "news/screens/base/BCKitScreens.h"

BCKitScreens BCShellScreens();
