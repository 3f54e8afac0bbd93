#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Export SAM 2 tiny into the three TorchScript files Tessivo's segmentation library reads.

Needs PyTorch and the SAM 2 package (https://github.com/facebookresearch/sam2), the published
checkpoint "sam2.1_hiera_tiny.pt" and its config "configs/sam2.1/sam2.1_hiera_t.yaml". Writes into OUT:

  SAM2TinyImageEncoderFLOAT16.pt   forward(image [1,3,1024,1024] normalised)
                                   -> {"image_embedding": [1,256,64,64], "feats_s0": [1,32,256,256], "feats_s1": [1,64,128,128]}
  SAM2TinyPromptEncoderFLOAT16.pt  forward(points [1,N,2], labels [1,N], boxes [1,1,4])
                                   -> {"sparse_embeddings", "dense_embeddings"}  (an all-zero box means no box)
  SAM2TinyMaskDecoderFLOAT16.pt    forward(image_embedding, feats_s0, feats_s1, sparse_embeddings, dense_embeddings)
                                   -> {"low_res_masks": [1,3,256,256], "scores": [1,3]}

The names keep the published Core ML conversion's file names; the weights stay float32 (the runtime
here computes in float32 on the CPU).

Usage: python3 tools/export_sam2_tiny.py --checkpoint sam2.1_hiera_tiny.pt \
           [--config configs/sam2.1/sam2.1_hiera_t.yaml] [--out DIR]
"""
import argparse
import json
import os

import torch
from torch import nn

from sam2.build_sam import build_sam2

INPUT_SIZE = 1024
FEATURE_SIZES = [(256, 256), (128, 128), (64, 64)]


class ImageEncoder(nn.Module):
    def __init__(self, model):
        super().__init__()
        self.model = model

    def forward(self, image):
        backbone = self.model.forward_image(image)
        _, vision_feats, _, _ = self.model._prepare_backbone_features(backbone)
        if self.model.directly_add_no_mem_embed:
            vision_feats[-1] = vision_feats[-1] + self.model.no_mem_embed
        feats = [f.permute(1, 2, 0).reshape(1, -1, *size) for f, size in zip(vision_feats[::-1], FEATURE_SIZES[::-1])][::-1]
        return {"image_embedding": feats[-1], "feats_s0": feats[0], "feats_s1": feats[1]}


class PromptEncoder(nn.Module):
    def __init__(self, model):
        super().__init__()
        self.encoder = model.sam_prompt_encoder

    def forward(self, points, labels, boxes):
        # The box corners become points labelled 2 and 3, or padding (-1) when the box is all zero.
        present = (boxes.abs().sum() > 0).to(labels.dtype)
        corner_labels = torch.tensor([[2.0, 3.0]]) * present - (1 - present)
        points = torch.cat([points, boxes.reshape(1, 2, 2)], dim=1)
        labels = torch.cat([labels, corner_labels], dim=1).int()
        sparse, dense = self.encoder(points=(points, labels), boxes=None, masks=None)
        return {"sparse_embeddings": sparse, "dense_embeddings": dense}


class MaskDecoder(nn.Module):
    def __init__(self, model):
        super().__init__()
        self.model = model

    def forward(self, image_embedding, feats_s0, feats_s1, sparse_embeddings, dense_embeddings):
        masks, scores, _, _ = self.model.sam_mask_decoder(
            image_embeddings=image_embedding,
            image_pe=self.model.sam_prompt_encoder.get_dense_pe(),
            sparse_prompt_embeddings=sparse_embeddings,
            dense_prompt_embeddings=dense_embeddings,
            multimask_output=True,
            repeat_image=False,
            high_res_features=[feats_s0, feats_s1],
        )
        return {"low_res_masks": masks, "scores": scores}


def save(module, example, path, kind):
    traced = torch.jit.trace(module, example, strict=False)
    traced.save(path, _extra_files={"config.txt": json.dumps({"input_size": INPUT_SIZE, "kind": kind})})
    return traced


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--checkpoint", required=True)
    parser.add_argument("--config", default="configs/sam2.1/sam2.1_hiera_t.yaml")
    parser.add_argument("--out", default=".")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    model = build_sam2(args.config, args.checkpoint, device="cpu").eval()
    with torch.no_grad():
        image = torch.randn(1, 3, INPUT_SIZE, INPUT_SIZE)
        encoder = ImageEncoder(model)
        save(encoder, (image,), os.path.join(args.out, "SAM2TinyImageEncoderFLOAT16.pt"), "sam2_image_encoder")
        out = encoder(image)
        points, labels = torch.tensor([[[512.0, 512.0]]]), torch.tensor([[1.0]])
        boxes = torch.tensor([[[100.0, 100.0, 900.0, 900.0]]])
        prompt = PromptEncoder(model)
        save(prompt, (points, labels, boxes), os.path.join(args.out, "SAM2TinyPromptEncoderFLOAT16.pt"), "sam2_prompt_encoder")
        p = prompt(points, labels, boxes)
        save(MaskDecoder(model), (out["image_embedding"], out["feats_s0"], out["feats_s1"], p["sparse_embeddings"],
                                  p["dense_embeddings"]),
             os.path.join(args.out, "SAM2TinyMaskDecoderFLOAT16.pt"), "sam2_mask_decoder")
    print("wrote SAM 2 tiny files to", os.path.abspath(args.out))


if __name__ == "__main__":
    main()
