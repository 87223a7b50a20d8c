// Paths of theme bundles and of the files in them: real paths, the paths of
// references and URLs, bundles made from folders, and name extensions
// compared without regard to case.
#pragma once

#include "foundation/PXFileQueries.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CF.h"
#include "platform/files/FilePaths.h"
#include "platform/files/Files.h"

#include <string>

std::string PXPathOfURL(CFURLRef url);
// A bundle made from the folder at path (caller releases), or null.
CFBundleRef PXCreateBundleAtPath(const std::string& path);
// True when name ends in extension (".px5skin") in any case and has more
// before it.
bool PXHasExtension(const std::string& name, const char* extension);
