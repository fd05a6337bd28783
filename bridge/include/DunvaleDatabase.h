#pragma once
// Drawing databases and model-space append.
#include "DunvaleApi.h"

DUNVALE_EXTERN_C DUNVALE_API DataBaseHandle CurrentDataBase(void);
// A new database with the dimension style "qb_标注样式" made current.
DUNVALE_EXTERN_C DUNVALE_API DataBaseHandle CreateDataBase(bool buildDefaultDrawing,
                                                          bool noDocument);
DUNVALE_EXTERN_C DUNVALE_API bool DataBaseReadDwgFile(DataBaseHandle database,
                                                     const wchar_t* fileName, int shareMode,
                                                     bool allowCodePageConversion);
DUNVALE_EXTERN_C DUNVALE_API void FreeDataBase(DataBaseHandle database);
// Adds or updates a text style (width factor 0.7); true on success.
DUNVALE_EXTERN_C DUNVALE_API bool TextStyleAdd(DataBaseHandle database, const wchar_t* fontFile,
                                              const wchar_t* bigFontFile,
                                              const wchar_t* styleName);
// Appends to model space. The entity belongs to the database afterwards, or
// is deleted when the append fails. 1: the host status of closing model
// space; 2: a new id cell of the entity, or null.
DUNVALE_EXTERN_C DUNVALE_API int AppendEntityToDbs1(DataBaseHandle database, DbObjectHandle entity);
DUNVALE_EXTERN_C DUNVALE_API ObjectIdHandle AppendEntityToDbs2(DataBaseHandle database,
                                                              DbObjectHandle entity);
DUNVALE_EXTERN_C DUNVALE_API int AppendEntityToCurDbs1(DbObjectHandle entity);
DUNVALE_EXTERN_C DUNVALE_API ObjectIdHandle AppendEntityToCurDbs2(DbObjectHandle entity);
DUNVALE_EXTERN_C DUNVALE_API bool DataBaseSetClayer(DataBaseHandle database, ObjectIdHandle layer);
DUNVALE_EXTERN_C DUNVALE_API bool DataBaseSetDimstyle(DataBaseHandle database,
                                                     ObjectIdHandle dimStyle);
DUNVALE_EXTERN_C DUNVALE_API bool DataBaseSetTextstyle(DataBaseHandle database,
                                                      ObjectIdHandle textStyle);
DUNVALE_EXTERN_C DUNVALE_API bool DataBaseSetCeltype(DataBaseHandle database,
                                                    ObjectIdHandle linetype);
DUNVALE_EXTERN_C DUNVALE_API bool DataBaseSetCeltscale(DataBaseHandle database, double scale);
DUNVALE_EXTERN_C DUNVALE_API int DataBaseTilemode(DataBaseHandle database);
