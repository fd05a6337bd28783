#pragma once
// Commands, prompts, selection sets, coordinate transformation, output, the
// view record, text measurement and the document manager. Prompt, selection
// and drag functions return the host editor's result code unchanged.
#include "DunvaleApi.h"

namespace cad {
struct ResultBuffer;  // the host's typed-value node (cad/editor.h)
}
typedef struct cad::ResultBuffer HostResultBuffer;

// Commands ---------------------------------------------------------------------
DUNVALE_EXTERN_C DUNVALE_API bool qbAddCommand(const wchar_t* group, const wchar_t* globalName,
                                              const wchar_t* localName, int flags,
                                              CommandFunction fn);
DUNVALE_EXTERN_C DUNVALE_API bool qbRemoveGroup(const wchar_t* group);

// Prompts ----------------------------------------------------------------------
DUNVALE_EXTERN_C DUNVALE_API int qbInitGet(int controlBits, const wchar_t* keywords);
DUNVALE_EXTERN_C DUNVALE_API int qbGetPoint(const double* basePoint, const wchar_t* prompt,
                                           double out[3]);
DUNVALE_EXTERN_C DUNVALE_API int qbGetDist(const double* basePoint, const wchar_t* prompt,
                                          double* out);
DUNVALE_EXTERN_C DUNVALE_API int qbGetAngle(const double* basePoint, const wchar_t* prompt,
                                           double* out);
DUNVALE_EXTERN_C DUNVALE_API int qbGetReal(const wchar_t* prompt, double* out);
DUNVALE_EXTERN_C DUNVALE_API int qbGetInt(const wchar_t* prompt, int* out);
// Replies: out must hold DUNVALE_REPLY_CHARS (133) wide characters; it is
// always terminated.
DUNVALE_EXTERN_C DUNVALE_API int qbGetString(int allowSpaces, const wchar_t* prompt, wchar_t* out);
DUNVALE_EXTERN_C DUNVALE_API int qbGetKword(const wchar_t* prompt, wchar_t* out);
DUNVALE_EXTERN_C DUNVALE_API int qbGetInput(wchar_t* out);
DUNVALE_EXTERN_C DUNVALE_API int qbEntSel(const wchar_t* prompt, long entityName[2],
                                         double pickPoint[3]);
DUNVALE_EXTERN_C DUNVALE_API int qbGetVar(const wchar_t* variableName, HostResultBuffer* out);

// Selection sets, transformation, redraw, result buffers, drag -------------------
// mode ":$" with a non-null point1: point1 is const wchar_t* const[2] (the
// prompts for adding and removing objects).
DUNVALE_EXTERN_C DUNVALE_API int qbSSGet(const wchar_t* mode, const void* point1,
                                        const void* point2, const HostResultBuffer* filter,
                                        long selectionSet[2]);
DUNVALE_EXTERN_C DUNVALE_API int qbSSFree(const long selectionSet[2]);
DUNVALE_EXTERN_C DUNVALE_API int qbSSName(const long selectionSet[2], long index,
                                         long entityName[2]);
DUNVALE_EXTERN_C DUNVALE_API int qbSSLength(const long selectionSet[2], long* out);
DUNVALE_EXTERN_C DUNVALE_API int qbSSAdd(const long* entityName, const long* selectionSet,
                                        long out[2]);
DUNVALE_EXTERN_C DUNVALE_API int qbTrans(const double point[3], const HostResultBuffer* from,
                                        const HostResultBuffer* to, int displacement,
                                        double out[3]);
DUNVALE_EXTERN_C DUNVALE_API int qbRedraw(const long* entityName, int mode);
DUNVALE_EXTERN_C DUNVALE_API HostResultBuffer* qbNewRb(int typeCode);
DUNVALE_EXTERN_C DUNVALE_API int qbRelRb(HostResultBuffer* list);
DUNVALE_EXTERN_C DUNVALE_API int qbDragGen(const long selectionSet[2], const wchar_t* prompt,
                                          int cursor, DragTransformFunction fn, double out[3]);
// Entity name of an object id; true on success.
DUNVALE_EXTERN_C DUNVALE_API bool qbGetAdsName(long entityName[2], ObjectIdHandle id);
// (typeCode, text) pairs up to a type code 0; release the list with qbRelRb.
DUNVALE_EXTERN_C DUNVALE_API HostResultBuffer* qbBulidStringList(int typeCode, const wchar_t* text,
                                                                ...);

// Output and view ----------------------------------------------------------------
// Formats like the wide printf (wide texts are %ls) and prints the whole text
// (up to 65535 characters) on the command line as it stands; returns 0.
DUNVALE_EXTERN_C DUNVALE_API int qbPrintf(const wchar_t* format, ...);
DUNVALE_EXTERN_C DUNVALE_API void qbGetCurrentViewInfo(ViewInfo* out);
DUNVALE_EXTERN_C DUNVALE_API void qbGetTextExtents(const wchar_t* fontFile,
                                                  const wchar_t* bigFontFile, double height,
                                                  double widthFactor, const wchar_t* text,
                                                  double* outWidth, double* outHeight);
DUNVALE_EXTERN_C DUNVALE_API void qbGetTextExtentsById(ObjectIdHandle textStyle, double height,
                                                      double widthFactor, const wchar_t* text,
                                                      double* outWidth, double* outHeight);
DUNVALE_EXTERN_C DUNVALE_API ObjectIdHandle qbGetTextStyleId(DataBaseHandle database,
                                                            const wchar_t* styleName);
DUNVALE_EXTERN_C DUNVALE_API void qbSetWorkingDatabase(DataBaseHandle database);

// Documents ---------------------------------------------------------------------
DUNVALE_EXTERN_C DUNVALE_API DocManagerHandle GetDocManager(void);
DUNVALE_EXTERN_C DUNVALE_API DocumentHandle GetCurDocument(DocManagerHandle manager);
DUNVALE_EXTERN_C DUNVALE_API DocumentHandle GetActiveDocument(DocManagerHandle manager);
DUNVALE_EXTERN_C DUNVALE_API DocumentHandle GetDatabaseDocument(DocManagerHandle manager,
                                                               DataBaseHandle database);
DUNVALE_EXTERN_C DUNVALE_API bool LockDocument(DocManagerHandle manager, DocumentHandle document);
DUNVALE_EXTERN_C DUNVALE_API bool UnLockDocument(DocManagerHandle manager,
                                                DocumentHandle document);
DUNVALE_EXTERN_C DUNVALE_API bool DocManagerSendStringToExecute(DocManagerHandle manager,
                                                               DocumentHandle document,
                                                               const wchar_t* text);
