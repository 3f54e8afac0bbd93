#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Export MobileSAM into the TorchScript files Tessivo's segmentation library reads.

Needs PyTorch and the MobileSAM package (https://github.com/ChaoningZhang/MobileSAM), and the
published checkpoint "mobile_sam.pt". Writes, into OUT (default: the current folder):

  mobile_sam_encoder.pt   forward(image [1,3,1024,1024] normalised) -> {"image_embeddings": [1,256,64,64]}
  mobile_sam_decoder.pt   raw prompts (default):
                            forward(image_embeddings, point_coords [1,N,2], point_labels [1,N],
                                    mask_input [1,1,256,256], has_mask_input [1])
                          or, with --embedded-prompts:
                            forward(image_embeddings, sparse_embeddings [1,T,256], dense_embeddings [1,256,64,64])
                          -> {"masks": [1,4,256,256], "iou_predictions": [1,4]}
  mobile_sam_prompt_encoder_weights.json   only with --embedded-prompts (the prompt encoder runs in C++)

Usage: python3 tools/export_mobile_sam.py --checkpoint mobile_sam.pt [--out DIR] [--embedded-prompts]
"""
import argparse
import json
import os

import torch
from torch import nn

from mobile_sam import sam_model_registry

INPUT_SIZE = 1024


class Encoder(nn.Module):
    def __init__(self, sam):
        super().__init__()
        self.encoder = sam.image_encoder

    def forward(self, image):
        return {"image_embeddings": self.encoder(image)}


class RawPromptDecoder(nn.Module):
    """Points in model-input pixels; labels 1 subject, 0 background, 2/3 box corners, -1 padding."""

    def __init__(self, sam):
        super().__init__()
        self.sam = sam

    def embed_points(self, coords, labels):
        pe = self.sam.prompt_encoder
        coords = (coords + 0.5) / INPUT_SIZE
        embedding = pe.pe_layer._pe_encoding(coords)
        labels = labels.unsqueeze(-1).expand_as(embedding)
        embedding = embedding * (labels != -1)
        embedding = embedding + pe.not_a_point_embed.weight * (labels == -1)
        for i in range(pe.num_point_embeddings):
            embedding = embedding + pe.point_embeddings[i].weight * (labels == i)
        return embedding

    def embed_mask(self, mask_input, has_mask_input):
        pe = self.sam.prompt_encoder
        dense = has_mask_input * pe.mask_downscaling(mask_input)
        return dense + (1 - has_mask_input) * pe.no_mask_embed.weight.reshape(1, -1, 1, 1)

    def forward(self, image_embeddings, point_coords, point_labels, mask_input, has_mask_input):
        sparse = self.embed_points(point_coords, point_labels)
        dense = self.embed_mask(mask_input, has_mask_input)
        masks, iou = self.sam.mask_decoder.predict_masks(
            image_embeddings=image_embeddings,
            image_pe=self.sam.prompt_encoder.get_dense_pe(),
            sparse_prompt_embeddings=sparse,
            dense_prompt_embeddings=dense,
        )
        return {"masks": masks, "iou_predictions": iou}


class EmbeddedPromptDecoder(nn.Module):
    def __init__(self, sam):
        super().__init__()
        self.sam = sam

    def forward(self, image_embeddings, sparse_embeddings, dense_embeddings):
        masks, iou = self.sam.mask_decoder.predict_masks(
            image_embeddings=image_embeddings,
            image_pe=self.sam.prompt_encoder.get_dense_pe(),
            sparse_prompt_embeddings=sparse_embeddings,
            dense_prompt_embeddings=dense_embeddings,
        )
        return {"masks": masks, "iou_predictions": iou}


def prompt_encoder_weights(sam):
    pe = sam.prompt_encoder
    return {
        "embed_dim": pe.embed_dim,
        "image_embedding_size": list(pe.image_embedding_size),
        "input_image_size": list(pe.input_image_size),
        "gaussian_matrix": pe.pe_layer.positional_encoding_gaussian_matrix.tolist(),
        "point_embeddings": [e.weight[0].tolist() for e in pe.point_embeddings],
        "not_a_point_embed": pe.not_a_point_embed.weight[0].tolist(),
        "no_mask_embed": pe.no_mask_embed.weight[0].tolist(),
    }


def save(module, example, path, metadata):
    traced = torch.jit.trace(module, example, strict=False)
    traced.save(path, _extra_files={"config.txt": json.dumps(metadata)})
    return traced


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--checkpoint", required=True)
    parser.add_argument("--out", default=".")
    parser.add_argument("--embedded-prompts", action="store_true")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    sam = sam_model_registry["vit_t"](checkpoint=args.checkpoint).eval()
    with torch.no_grad():
        image = torch.randn(1, 3, INPUT_SIZE, INPUT_SIZE)
        save(Encoder(sam), (image,), os.path.join(args.out, "mobile_sam_encoder.pt"),
             {"input_size": INPUT_SIZE, "input_kind": "multiarray", "kind": "mobile_sam_encoder"})
        embeddings = sam.image_encoder(image)
        decoder_path = os.path.join(args.out, "mobile_sam_decoder.pt")
        if args.embedded_prompts:
            sparse = torch.randn(1, 3, sam.prompt_encoder.embed_dim)
            dense = sam.prompt_encoder.no_mask_embed.weight.reshape(1, -1, 1, 1).expand(1, -1, 64, 64).contiguous()
            save(EmbeddedPromptDecoder(sam), (embeddings, sparse, dense), decoder_path,
                 {"input_size": INPUT_SIZE, "kind": "mobile_sam_decoder_embedded"})
            with open(os.path.join(args.out, "mobile_sam_prompt_encoder_weights.json"), "w") as f:
                json.dump(prompt_encoder_weights(sam), f)
        else:
            eager = RawPromptDecoder(sam)
            coords = torch.tensor([[[500.0, 400.0], [10.0, 20.0]]])
            labels = torch.tensor([[1.0, 0.0]])
            mask, has_mask = torch.zeros(1, 1, 256, 256), torch.zeros(1)
            traced = save(eager, (embeddings, coords, labels, mask, has_mask), decoder_path,
                          {"input_size": INPUT_SIZE, "kind": "mobile_sam_decoder_raw"})
            # The point count varies per prompt: check the traced decoder against the eager one at another count.
            coords5 = torch.rand(1, 5, 2) * INPUT_SIZE
            labels5 = torch.tensor([[1.0, 1.0, 0.0, 2.0, 3.0]])
            a = traced(embeddings, coords5, labels5, mask, has_mask)["masks"]
            b = eager(embeddings, coords5, labels5, mask, has_mask)["masks"]
            assert torch.allclose(a, b, atol=1e-4), "traced decoder does not follow the point count"
    print("wrote MobileSAM files to", os.path.abspath(args.out))


if __name__ == "__main__":
    main()
