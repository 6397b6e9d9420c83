#include "platform/store/RelationshipDescription.h"
