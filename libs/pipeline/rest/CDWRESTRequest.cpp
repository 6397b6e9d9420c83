/*
 * Registers CDWRESTRequest with the core class system; its fields and accessors are all inline in
 * the header.
 */
#include "libs/pipeline/rest/CDWRESTRequest.h"

CORE_DEFINE_CLASS(CDWRESTRequest, core::Object)
