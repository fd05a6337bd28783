#pragma once
// Object handles, id cells, class descriptors, arrays and the string-out
// convention.
//
// Strings out: (..., wchar_t* buffer, int bufferLength) gives the number of
// wide characters written including the terminator. With bufferLength <= 0
// nothing is written and the size needed (terminator included) is returned;
// a buffer that is too small gives 0 and holds the empty text.
#include "DunvaleApi.h"

// Run-time class descriptors of the host's entity classes, filled at start-up.
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbLine;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbCircle;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbArc;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbText;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbMText;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbEllipse;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbPoint;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDb2dPolyline;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDb3dPolyline;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbPolyline;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbSpline;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbHatch;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbRegion;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDb3dSolid;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbBlockReference;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbAlignedDimension;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbRotatedDimension;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDb3PointAngularDimension;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDb2LineAngularDimension;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbRadialDimension;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbDiametricDimension;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbOrdinateDimension;
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor typeDbFace;

// The bridge's static cell holding the null id; never freed.
DUNVALE_EXTERN_C DUNVALE_API ObjectIdHandle nullObjectId;
// False: the host takes narrow strings in its code page (GBK).
DUNVALE_EXTERN_C DUNVALE_API const bool bArxIsUnicode;

// A new id cell from an entity name; false and nothing allocated on failure.
DUNVALE_EXTERN_C DUNVALE_API bool GetObjectId(ObjectIdHandle* out, const long entityName[2]);
DUNVALE_EXTERN_C DUNVALE_API void FreeObjectId(ObjectIdHandle id);
DUNVALE_EXTERN_C DUNVALE_API bool ObjectIdEqual(ObjectIdHandle a, ObjectIdHandle b);
DUNVALE_EXTERN_C DUNVALE_API bool ObjectIdNotEqual(ObjectIdHandle a, ObjectIdHandle b);
DUNVALE_EXTERN_C DUNVALE_API bool ObjectIdLess(ObjectIdHandle a, ObjectIdHandle b);
DUNVALE_EXTERN_C DUNVALE_API bool ObjectIdGreater(ObjectIdHandle a, ObjectIdHandle b);

// Opens for write or read (erased objects excluded); null on failure.
DUNVALE_EXTERN_C DUNVALE_API DbObjectHandle OpenDbObject(ObjectIdHandle id, bool forWrite);
// The same, but only an entity opens.
DUNVALE_EXTERN_C DUNVALE_API DbObjectHandle OpenDbEntity(ObjectIdHandle id, bool forWrite);
// Host status, 0 = ok.
DUNVALE_EXTERN_C DUNVALE_API int CloseDbObject(DbObjectHandle object);
DUNVALE_EXTERN_C DUNVALE_API int EraseDbObject(DbObjectHandle object);
// Deletes an object that is in no database; null is allowed.
DUNVALE_EXTERN_C DUNVALE_API void FreeDbObject(DbObjectHandle object);
DUNVALE_EXTERN_C DUNVALE_API ObjectIdHandle DbObjectId(DbObjectHandle object);
DUNVALE_EXTERN_C DUNVALE_API DbObjectHandle DbObjectClone(DbObjectHandle object);
DUNVALE_EXTERN_C DUNVALE_API ClassDescriptor IsA(DbObjectHandle object);
// 1 when the object's class is the descriptor's or derives from it, else 0.
DUNVALE_EXTERN_C DUNVALE_API int IsKindOf(DbObjectHandle object, ClassDescriptor descriptor);

// Arrays handed out by the bridge.
DUNVALE_EXTERN_C DUNVALE_API void FreePointArray(void* array);
DUNVALE_EXTERN_C DUNVALE_API void FreeCurves(DbObjectHandle* curves, int count);
DUNVALE_EXTERN_C DUNVALE_API void FreeRegions(DbObjectHandle* regions);

// Converts a narrow host string (GBK) into the buffer by the string-out
// convention; frees the host string (malloc'd by the host) when asked.
DUNVALE_EXTERN_C DUNVALE_API int GetWStringFromTString(const char* hostString, wchar_t* buffer,
                                                      int bufferLength, bool freeHostString);
