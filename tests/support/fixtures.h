// Test fixtures, all of them: folders and files, images, archives and processes.
#pragma once

#include "support/archives.h"
#include "support/folders.h"
#include "support/images.h"
#include "support/processes.h"
