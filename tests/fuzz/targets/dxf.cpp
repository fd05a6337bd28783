// DXF files: read into a drawing, every entity of model space measured, the
// drawing saved and rendered; a saved drawing must read again.
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "cad/cad.h"

#include <cstdio>

QB_FUZZ_TARGET(dxf) {
    const std::filesystem::path file = fuzz::writeInput(fuzz::scratchFolder() / "input.dxf", data, size);
    // The host is reset before and after each input, so state from one input does not reach the
    // next.
    cad::host().reset();
    {
        // The scope ends the database's life before the final reset.
        cad::Database database(true, true);
        database.readDxf(file.string());
        cad::BlockTableRecord* modelSpace = nullptr;
        if (database.openAs(database.modelSpaceId(), cad::OpenMode::Read, modelSpace) == cad::Status::Ok) {
            // The ids are copied out so model space can be closed before each entity is opened on
            // its own. An entity that fails to open is skipped.
            const std::vector<cad::ObjectId> ids = modelSpace->entityIds();
            modelSpace->close();
            for (const cad::ObjectId& id : ids) {
                cad::Entity* entity = nullptr;
                if (database.openAs(id, cad::OpenMode::Read, entity) != cad::Status::Ok) continue;
                cad::Extents3d box;
                entity->geomExtents(box);
                entity->close();
            }
        }
        const std::filesystem::path saved = fuzz::scratchFolder() / "saved.dxf";
        // Removing the old file ensures that the drawing read again was written by this input.
        std::filesystem::remove(saved);
        const bool wasSaved = database.saveDxf(saved.string());
        database.renderPng((fuzz::scratchFolder() / "picture.png").string(), 48, 32);
        if (wasSaved) {
            cad::Database again(true, true);
            const bool read = again.readDxf(saved.string());
            // The reader's error is printed before require aborts, so the kept crash shows why
            // reading failed.
            if (!read) std::fprintf(stderr, "the saved drawing reads as: %s\n", again.readError().c_str());
            fuzz::require(read, "a saved drawing reads again");
        }
    }
    cad::host().reset();
    return 0;
}
