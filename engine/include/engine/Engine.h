#pragma once
// Everything the text engine offers, in one include.

#include "engine/Classifier.h"
#include "engine/Clean.h"
#include "engine/CodePointSets.h"
#include "engine/Model.h"
#include "engine/Normalization.h"
#include "engine/Scan.h"
#include "engine/UnicodeData.h"

#if __has_include("engine/Style.h")
#include "engine/Style.h"
#endif
#if __has_include("engine/Py.h")
#include "engine/Py.h"
#endif
#if __has_include("engine/StyleText.h")
#include "engine/StyleText.h"
#endif
#if __has_include("engine/StyleJson.h")
#include "engine/StyleJson.h"
#endif
